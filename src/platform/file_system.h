// The host file system seam. Every file operation of the program goes through
// one FileSystem (PosixFileSystem, Win32FileSystem); tests use FakeFileSystem
// (tests/fakes/fake_file_system.h), an in-memory disk that can fail the n-th
// call of any operation on purpose.
//
// Paths here are host paths (already resolved from DOS names, see
// dos_names.h). Every call returns 0 on success or the errno value of the
// failure; nothing throws. Once the process is asked to stop (a keyboard
// break, a request to terminate), opens, reads and writes fail with EINTR
// rather than start or go on waiting; Close, Remove and Rename still work,
// for the cleanup on the way out.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/function_ref.h"

namespace platform {

enum class FileKind { kRegular, kDirectory, kOther };

struct FileInfo {
  FileKind kind = FileKind::kOther;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // No write permission for anyone: the DOS read-only attribute.
  bool read_only = false;
  // The permission bits (07777).
  std::uint32_t mode = 0644;
  // The DOS hidden or system attribute (Windows): a directory search skips
  // the file, opening it by name still works.
  bool hidden = false;
};

using FileHandle = int;

// Linux gives up after this many symbolic links in one path (ELOOP).
constexpr int kMaxLinkHops = 40;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Information about a path, following symbolic links (stat).
  virtual int Stat(const std::string& path, FileInfo* info) = 0;
  // 0 and the link's target when path itself is a symbolic link; EINVAL when it
  // is not one.
  virtual int ReadLink(const std::string& path, std::string* target) = 0;
  // Calls visit with each name in a directory but "." and "..", in no
  // particular order and one at a time (none is kept), until it returns false.
  virtual int ScanDirectory(const std::string& dir, FunctionRef<bool(std::string_view)> visit) = 0;

  // Opens an existing ordinary file for reading only, never waiting: a
  // directory is refused with EISDIR, anything else that is no ordinary file
  // (a FIFO or socket, whose reads could wait for ever; a device) with EACCES.
  virtual int OpenRead(const std::string& path, FileHandle* handle) = 0;
  // Opens for writing, creating or truncating (O_WRONLY|O_CREAT|O_TRUNC),
  // never waiting: a FIFO without a reader fails (ENXIO).
  virtual int CreateTruncate(const std::string& path, FileHandle* handle) = 0;
  // Creates a new file that must not exist yet (O_EXCL), mode 0666 less umask,
  // like CreateTruncate, so a bulletin replaced through a temporary file gets
  // the mode that a directly created one would.
  virtual int CreateExclusive(const std::string& path, FileHandle* handle) = 0;

  // Reads up to n bytes at the current position; *got is 0 at the end.
  virtual int Read(FileHandle handle, void* buffer, std::size_t n, std::size_t* got) = 0;
  // Reads up to n bytes at offset without moving the position (pread).
  virtual int ReadAt(FileHandle handle, std::uint64_t offset, void* buffer, std::size_t n,
                     std::size_t* got) = 0;
  // Writes up to n bytes; *put may be less than n (a full disk).
  virtual int Write(FileHandle handle, const void* buffer, std::size_t n, std::size_t* put) = 0;
  // Information about an open file (fstat).
  virtual int StatHandle(FileHandle handle, FileInfo* info) = 0;
  // Sets the permission bits of an open file (fchmod).
  virtual int SetMode(FileHandle handle, std::uint32_t mode) = 0;
  // Pushes written data to the disk (fsync).
  virtual int Sync(FileHandle handle) = 0;
  virtual int Close(FileHandle handle) = 0;

  // True when this process may create files in the directory (access with
  // W_OK and X_OK). Asked only to explain, never before a real write. The
  // default answers from Stat alone: a directory without the read-only mark.
  virtual bool MayCreateIn(const std::string& dir) {
    FileInfo info;
    return Stat(dir, &info) == 0 && info.kind == FileKind::kDirectory && !info.read_only;
  }

  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Pushes a directory's entries (a rename into it) to the disk.
  virtual int SyncDirectory(const std::string& dir) = 0;
  virtual int Remove(const std::string& path) = 0;

  // Maps `length` bytes of an open file from `offset` for reading and sets
  // *bytes to the first of them, or returns an errno value (the host or the
  // file cannot be mapped: the caller reads instead). Reading the mapped
  // bytes never faults: a page the file loses while it is mapped (the file
  // was cut short, or the disk failed) reads as zeros. *suspect is set to a
  // mark that stays 0 while every byte of the mapping read so far is the
  // file's; once it is not, MapIntact tells which bytes are. A load of the
  // mark per record, not a call: the pass alone at 500,000 users took 0.91
  // of the CPU time of a MapIntact call per record, paired.
  virtual int MapRead(FileHandle, std::uint64_t, std::size_t, const std::uint8_t** bytes,
                      const volatile std::sig_atomic_t** suspect) {
    *bytes = nullptr;
    *suspect = nullptr;
    return ENODEV;
  }
  // Whether the mapped bytes [bytes, bytes + length) are the file's: false
  // once the mapping holding them was found to have lost a page (a host may
  // find a lost page only when it is read).
  virtual bool MapIntact(const std::uint8_t*, std::size_t) { return true; }
  virtual void Unmap(const std::uint8_t*, std::size_t) {}
};

}  // namespace platform
