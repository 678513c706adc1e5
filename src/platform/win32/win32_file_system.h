// The Windows file system: the wide-character Win32 API, each call
// returning 0 or the errno value of its Win32 error (win32_errors.h).
//
// Host paths are code page 437 names; "/" and "\" both separate. Board files
// are opened for reading only and shared with every other opener (a running
// board keeps writing them); bulletins are written with other readers allowed,
// and replaced with MoveFileEx, write-through. A file's identity is its volume
// serial number and file index, its read-only mark the read-only attribute.
// Only disk files open for reading: a device such as CON would wait for the
// keyboard. A directory needs no sync of its own: the rename is written
// through. The user file is read, never mapped (MapRead keeps the seam's
// "cannot map"): a page of a view that the disk fails to read raises an in-page
// exception on Windows where the seam promises zeros, so the pass reads it (a
// whole run on 65,535 users, 100 MB, took 0.16 s under Wine). Windows has no
// symbolic links that a DOS name would meet (the system follows reparse points
// itself), so ReadLink always says "not a link", and no permission bits:
// SetMode sets or clears the read-only attribute, and no owners. A held
// directory is opened without delete sharing, so that it cannot be renamed
// or removed while a bulletin is written in it; a rename into it also
// checks that the directory's name still leads to the directory held.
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

  int Stat(const std::string& path, FileInfo* info) override;
  int ReadLink(const std::string& path, std::string* target) override;
  int ScanDirectory(const std::string& dir, FunctionRef<bool(std::string_view)> visit) override;
  int OpenRead(const std::string& path, FileHandle* handle) override;
  int OpenDirectory(const std::string& path, DirectoryHandle* dir) override;
  int CloseDirectory(DirectoryHandle dir) override;
  int StatEntry(DirectoryHandle dir, const std::string& name, FileInfo* info) override;
  int ReadLinkEntry(DirectoryHandle dir, const std::string& name, std::string* target) override;
  int CreateEntry(DirectoryHandle dir, const std::string& name, std::uint32_t mode,
                  FileHandle* handle) override;
  int OpenEntryForWriting(DirectoryHandle dir, const std::string& name,
                          FileHandle* handle) override;
  int RenameEntry(DirectoryHandle dir, const std::string& from, const std::string& to) override;
  int RemoveEntry(DirectoryHandle dir, const std::string& name) override;
  int SyncDirectory(DirectoryHandle dir) override;
  int Read(FileHandle handle, void* buffer, std::size_t n, std::size_t* got) override;
  int ReadAt(FileHandle handle, std::uint64_t offset, void* buffer, std::size_t n,
             std::size_t* got) override;
  int Write(FileHandle handle, const void* buffer, std::size_t n, std::size_t* put) override;
  int StatHandle(FileHandle handle, FileInfo* info) override;
  int SetMode(FileHandle handle, std::uint32_t mode) override;
  int SetOwner(FileHandle, std::uint32_t, std::uint32_t) override { return 0; }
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
