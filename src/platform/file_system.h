// The host file system seam: every file operation of the program goes
// through one FileSystem, so a test's fake disk can fail any call on purpose.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/function_ref.h"

namespace platform {

// kOther is a device (or a console, NUL); a symbolic link is seen only by
// StatEntry, which does not follow one.
enum class FileKind { kRegular, kDirectory, kFifo, kSocket, kSymlink, kOther };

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
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  // Names the file has; 0 for a directory that was removed (a working
  // directory deleted under the run).
  std::uint64_t links = 1;
  // Set by StatEntry only, where the host tells: the file may only grow, or
  // not change at all (chattr +a, +i); for a directory that it takes no new
  // files at all (/proc, /sys), or is on a read-only mount.
  bool append_only = false;
  bool immutable = false;
  bool no_new_files = false;
  bool read_only_mount = false;
};

// A directory held open: a bulletin's entries are looked at, created,
// renamed and removed relative to it, so a link or directory on the way that
// changes meanwhile cannot move the work anywhere else.
using DirectoryHandle = int;

using FileHandle = int;

// Linux gives up after this many symbolic links in one path (ELOOP).
constexpr int kMaxLinkHops = 40;

// Paths are host paths (resolved from DOS names, dos_names.h). Every call
// returns 0 or the errno value of the failure; nothing throws. Once the
// process is asked to stop, opens, reads and writes fail with EINTR; Close,
// RemoveEntry and RenameEntry still work, for the cleanup on the way out.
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
  // Opens the directory at path (links followed) to work in by entry name;
  // "" is the current directory. Held until CloseDirectory.
  virtual int OpenDirectory(const std::string& path, DirectoryHandle* dir) = 0;
  virtual int CloseDirectory(DirectoryHandle dir) = 0;
  // Information about an entry of dir, not following a link there (lstat);
  // "." is the directory itself.
  virtual int StatEntry(DirectoryHandle dir, const std::string& name, FileInfo* info) = 0;
  // 0 and the target when the entry is a symbolic link; EINVAL when not.
  virtual int ReadLinkEntry(DirectoryHandle dir, const std::string& name, std::string* target) = 0;
  // Creates a new file in dir that must not exist yet (O_EXCL, no link
  // followed) with the permission bits mode, less the umask.
  virtual int CreateEntry(DirectoryHandle dir, const std::string& name, std::uint32_t mode,
                          FileHandle* handle) = 0;
  // Opens an existing device or FIFO of dir for writing, never creating a
  // file and never waiting: a FIFO without a reader fails (ENXIO).
  virtual int OpenEntryForWriting(DirectoryHandle dir, const std::string& name,
                                  FileHandle* handle) = 0;
  // Replaces the entry `to` of dir by the entry `from` of dir.
  virtual int RenameEntry(DirectoryHandle dir, const std::string& from, const std::string& to) = 0;
  virtual int RemoveEntry(DirectoryHandle dir, const std::string& name) = 0;
  // Pushes the directory's entries (a rename in it) to the disk.
  virtual int SyncDirectory(DirectoryHandle dir) = 0;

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
  // Gives an open file an owner and group (fchown); EPERM where the process
  // may not. A host without owners does nothing.
  virtual int SetOwner(FileHandle handle, std::uint32_t owner, std::uint32_t group) = 0;
  // Pushes written data to the disk (fsync).
  virtual int Sync(FileHandle handle) = 0;
  // Starts writing the file's data to the disk and returns at once, so that
  // a later Sync finds it written, or already committed with another's. A
  // host that cannot start a write alone does nothing: Sync does it all.
  virtual void StartWriteback(FileHandle) {}
  virtual int Close(FileHandle handle) = 0;

  // True when the permissions let this process create files in the
  // directory (faccessat with W_OK and X_OK). Root always may: what the
  // directory is (StatEntry's flags) tells the rest. The default answers from
  // StatEntry alone: a directory without the read-only mark.
  virtual bool MayCreateIn(DirectoryHandle dir) {
    FileInfo info;
    return StatEntry(dir, ".", &info) == 0 && info.kind == FileKind::kDirectory && !info.read_only;
  }
  // How many more files the process may open now: its limit (ulimit -n)
  // less those open. The default is a host without such a limit.
  virtual std::uint64_t SpareHandles() { return UINT64_MAX; }
  // The permission bits CreateEntry gives a file asked for with 0666: the
  // umask taken away. The default is a host without one.
  virtual std::uint32_t NewFileMode() { return 0666; }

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
