// The Linux file system: each call is the system call of the same name,
// retried on EINTR, returning 0 or the errno value.
#pragma once

#include <csignal>
#include <map>
#include <vector>

#include "platform/file_system.h"

namespace platform {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  // Closes the descriptors of any watches left (posix_file_watch.cc).
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  int Stat(const std::string& path, FileInfo* info) override;
  int ReadLink(const std::string& path, std::string* target) override;
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override;
  int OpenRead(const std::string& path, FileHandle* handle) override;
  int CreateTruncate(const std::string& path, FileHandle* handle) override;
  int CreateExclusive(const std::string& path, FileHandle* handle) override;
  int Read(FileHandle handle, void* buffer, std::size_t n, std::size_t* got) override;
  int ReadAt(FileHandle handle, std::uint64_t offset, void* buffer, std::size_t n,
             std::size_t* got) override;
  int Write(FileHandle handle, const void* buffer, std::size_t n, std::size_t* put) override;
  int StatHandle(FileHandle handle, FileInfo* info) override;
  int SetMode(FileHandle handle, std::uint32_t mode) override;
  int Sync(FileHandle handle) override;
  int Close(FileHandle handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;

  // inotify, signal-driven (posix_file_watch.cc).
  int Watch(const std::vector<std::string>& paths, WatchHandle* handle) override;
  bool Changed(WatchHandle handle) override;
  void Unwatch(WatchHandle handle) override;

 private:
  struct LiveWatch {
    sig_atomic_t start = 0;        // the signal count it began at
    std::vector<int> descriptors;  // one per watched path
  };
  // By the inotify descriptor that is the handle.
  std::map<WatchHandle, LiveWatch> live_watches_;
  // The last watch let go: emptied and silent, closed later (see Unwatch).
  int retired_watch_ = -1;
};

}  // namespace platform
