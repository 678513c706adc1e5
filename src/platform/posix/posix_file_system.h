// The Linux file system: each call is the system call of the same name,
// returning 0 or the errno value. A call interrupted by a signal is retried,
// unless the run was asked to end (keyboard break, SIGTERM): then it fails
// with EINTR, and no open, read or write starts any more. Close is never
// retried.
#pragma once

#include <vector>

#include "platform/file_system.h"

namespace platform {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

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
  int SetOwner(FileHandle handle, std::uint32_t owner, std::uint32_t group) override;
  int Sync(FileHandle handle) override;
  void StartWriteback(FileHandle handle) override;
  std::uint64_t SpareHandles() override;
  int Close(FileHandle handle) override;
  bool MayCreateIn(DirectoryHandle dir) override;
  std::uint32_t NewFileMode() override;

  // mmap, with a SIGBUS handler that puts a page of zeros where the file
  // lost one (posix_file_map.cc).
  int MapRead(FileHandle handle, std::uint64_t offset, std::size_t length,
              const std::uint8_t** bytes, const volatile std::sig_atomic_t** suspect) override;
  bool MapIntact(const std::uint8_t* bytes, std::size_t length) override;
  void Unmap(const std::uint8_t* bytes, std::size_t length) override;
};

}  // namespace platform
