// The Windows file system: the wide-character Win32 API on code page 437
// host paths ("/" and "\" both separate), each call returning 0 or the
// errno value of its Win32 error (win32_errors.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

class Win32FileSystem : public FileSystem {
 public:
  Win32FileSystem() = default;
  ~Win32FileSystem() override;
  Win32FileSystem(const Win32FileSystem&) = delete;
  Win32FileSystem& operator=(const Win32FileSystem&) = delete;

  // A file's identity is its volume serial number and file index, its
  // read-only mark the read-only attribute.
  int Stat(const std::string& path, FileInfo* info) override;
  // Always "not a link": the system follows reparse points itself.
  int ReadLink(const std::string& path, std::string* target) override;
  int ScanDirectory(const std::string& dir, FunctionRef<bool(std::string_view)> visit) override;
  // Shared with every other opener (a running board keeps writing its
  // files); disk files only, as a device such as CON would wait for keys.
  int OpenRead(const std::string& path, FileHandle* handle) override;
  // Without delete sharing, so the directory cannot be renamed or removed
  // while a bulletin is written in it.
  int OpenDirectory(const std::string& path, DirectoryHandle* dir) override;
  int CloseDirectory(DirectoryHandle dir) override;
  int StatEntry(DirectoryHandle dir, const std::string& name, FileInfo* info) override;
  int ReadLinkEntry(DirectoryHandle dir, const std::string& name, std::string* target) override;
  // Bulletins are written with other readers allowed.
  int CreateEntry(DirectoryHandle dir, const std::string& name, std::uint32_t mode,
                  FileHandle* handle) override;
  int OpenEntryForWriting(DirectoryHandle dir, const std::string& name,
                          FileHandle* handle) override;
  // MoveFileEx, write-through, after checking that the held directory's
  // name still leads to it.
  int RenameEntry(DirectoryHandle dir, const std::string& from, const std::string& to) override;
  int RemoveEntry(DirectoryHandle dir, const std::string& name) override;
  // Nothing to do: the rename was written through.
  int SyncDirectory(DirectoryHandle dir) override;
  // The user file is read, never mapped (MapRead keeps the seam's "cannot
  // map"): a page the disk fails to read would raise an in-page exception
  // where the seam promises zeros. Read, a run on 65,535 users (100 MB)
  // took 0.16 s under Wine.
  int Read(FileHandle handle, void* buffer, std::size_t n, std::size_t* got) override;
  int ReadAt(FileHandle handle, std::uint64_t offset, void* buffer, std::size_t n,
             std::size_t* got) override;
  int Write(FileHandle handle, const void* buffer, std::size_t n, std::size_t* put) override;
  int StatHandle(FileHandle handle, FileInfo* info) override;
  // No permission bits: sets or clears the read-only attribute.
  int SetMode(FileHandle handle, std::uint32_t mode) override;
  int SetOwner(FileHandle, std::uint32_t, std::uint32_t) override { return 0; }  // no owners
  int Sync(FileHandle handle) override;
  int Close(FileHandle handle) override;

 private:
  int Open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
           FileHandle* handle);
  // The Win32 handle behind a FileHandle, or INVALID_HANDLE_VALUE.
  HANDLE Lookup(FileHandle handle) const;

  // The path of an entry of a held directory, or "" for a handle not held.
  std::string EntryPath(DirectoryHandle dir, const std::string& name) const;

  // FileHandle n is slot n; a closed slot holds INVALID_HANDLE_VALUE.
  std::vector<HANDLE> slots_;
  struct HeldDirectory {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;  // as opened; "" the current directory
  };
  // DirectoryHandle n is directories_[n].
  std::vector<HeldDirectory> directories_;
};

}  // namespace platform
