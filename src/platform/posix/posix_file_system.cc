#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host.h"

namespace platform {
namespace {

FileInfo InfoFromStat(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FileKind::kRegular;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileKind::kDirectory;
  } else if (S_ISFIFO(st.st_mode)) {
    info.kind = FileKind::kFifo;
  } else if (S_ISSOCK(st.st_mode)) {
    info.kind = FileKind::kSocket;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = FileKind::kSymlink;
  } else {
    info.kind = FileKind::kOther;
  }
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                  static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.inode = static_cast<std::uint64_t>(st.st_ino);
  info.read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  info.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  info.owner = static_cast<std::uint32_t>(st.st_uid);
  info.group = static_cast<std::uint32_t>(st.st_gid);
  info.links = static_cast<std::uint64_t>(st.st_nlink);
  return info;
}

// A call interrupted by a signal is made again, unless the signal asked the
// run to end (a keyboard break, a request to terminate): then it fails with
// EINTR, and the run stops there.
bool Retry(int error) { return error == EINTR && !StopRequested(); }

// A run that is asked to end starts no further open, read or write, so it
// ends at the next one, however long the work between them.
bool Stopping() { return StopRequested(); }

// name relative to dir (AT_FDCWD: a path as open takes it).
int OpenAt(int dir, const std::string& name, int flags, mode_t mode, FileHandle* handle) {
  if (Stopping()) return EINTR;
  int fd;
  do {
    fd = openat(dir, name.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && Retry(errno));
  if (fd < 0) return errno;
  *handle = fd;
  return 0;
}

}  // namespace

int PosixFileSystem::Stat(const std::string& path, FileInfo* info) {
  struct stat st;
  int r;
  do {
    r = stat(path.c_str(), &st);
  } while (r != 0 && Retry(errno));
  if (r != 0) return errno;
  *info = InfoFromStat(st);
  return 0;
}

int PosixFileSystem::ReadLink(const std::string& path, std::string* target) {
  return ReadLinkEntry(AT_FDCWD, path, target);
}

int PosixFileSystem::ScanDirectory(const std::string& dir,
                                   FunctionRef<bool(std::string_view)> visit) {
  if (Stopping()) return EINTR;
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return errno;
  int error = 0;
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(stream);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (!visit(entry->d_name)) break;
  }
  if (closedir(stream) != 0 && error == 0) error = errno;
  return error;
}

int PosixFileSystem::OpenRead(const std::string& path, FileHandle* handle) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer, and a
  // regular file reads the same either way.
  FileHandle fd = -1;
  if (int error = OpenAt(AT_FDCWD, path, O_RDONLY | O_NONBLOCK, 0, &fd)) {
    // A socket, or a device without its driver, refuses the open itself;
    // it is no ordinary file either (a FIFO opens at once with O_NONBLOCK).
    return error == ENXIO ? EACCES : error;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    return error;
  }
  // Only an ordinary file is read, as DOS opens no other. A FIFO or socket
  // gives bytes only while something writes to it, and a device or a
  // directory (whose size tmpfs gives as a few bytes) would read as a short
  // or empty file.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
  }
  *handle = fd;
  return 0;
}

int PosixFileSystem::OpenDirectory(const std::string& path, DirectoryHandle* dir) {
  const std::string where = path.empty() ? "." : path;
  // A directory that may be searched and written but not read (mode 0300)
  // still holds a bulletin: O_PATH serves every call made relative to it
  // but the sync, which then is left to the system.
  int error = OpenAt(AT_FDCWD, where, O_RDONLY | O_DIRECTORY, 0, dir);
  if (error == EACCES) error = OpenAt(AT_FDCWD, where, O_PATH | O_DIRECTORY, 0, dir);
  return error;
}

int PosixFileSystem::CloseDirectory(DirectoryHandle dir) { return close(dir) == 0 ? 0 : errno; }

namespace {

// The attribute flags of a regular file or directory (chattr), and for a
// directory whether its file system takes new files; left unset where the
// host does not say (a file this process may not open).
void AddFlags(int dir, const std::string& name, FileInfo* info) {
  if (info->kind != FileKind::kRegular && info->kind != FileKind::kDirectory) return;
  int fd = openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && info->kind == FileKind::kDirectory) {
    fd = openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return;
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    info->append_only = (flags & FS_APPEND_FL) != 0;
    info->immutable = (flags & FS_IMMUTABLE_FL) != 0;
  }
  if (info->kind == FileKind::kDirectory) {
    // The kernel's own views make no files of a name a program chooses,
    // whatever access() answers root.
    struct statfs fs;
    if (fstatfs(fd, &fs) == 0) {
      const auto type = static_cast<unsigned long>(fs.f_type);
      if (type == PROC_SUPER_MAGIC || type == SYSFS_MAGIC || type == CGROUP_SUPER_MAGIC ||
          type == CGROUP2_SUPER_MAGIC || type == DEBUGFS_MAGIC || type == SECURITYFS_MAGIC) {
        info->no_new_files = true;
      }
    }
    struct statvfs vfs;
    if (fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0) info->read_only_mount = true;
  }
  close(fd);
}

}  // namespace

int PosixFileSystem::StatEntry(DirectoryHandle dir, const std::string& name, FileInfo* info) {
  struct stat st;
  int r;
  do {
    r = fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
  } while (r != 0 && Retry(errno));
  if (r != 0) return errno;
  *info = InfoFromStat(st);
  AddFlags(dir, name, info);
  return 0;
}

int PosixFileSystem::ReadLinkEntry(DirectoryHandle dir, const std::string& name,
                                   std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = readlinkat(dir, name.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      *target = std::move(buffer);
      return 0;
    }
    // The target may have been cut at the buffer's end: try a larger one.
    buffer.resize(buffer.size() * 2);
  }
}

int PosixFileSystem::CreateEntry(DirectoryHandle dir, const std::string& name, std::uint32_t mode,
                                 FileHandle* handle) {
  return OpenAt(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                static_cast<mode_t>(mode & 0777), handle);
}

int PosixFileSystem::OpenEntryForWriting(DirectoryHandle dir, const std::string& name,
                                         FileHandle* handle) {
  // O_NONBLOCK: a FIFO nobody reads fails with ENXIO instead of waiting.
  FileHandle fd = -1;
  if (int error = OpenAt(dir, name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0, &fd)) {
    return error;
  }
  // Only what was planned for: a regular file put there meanwhile is not
  // written in place (nor truncated: no O_TRUNC).
  struct stat st;
  const int stat_error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? EEXIST : 0;
  if (stat_error != 0) {
    close(fd);
    return stat_error;
  }
  // Writes then wait as usual (a pipe whose reader is slow).
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int error = errno;
    close(fd);
    return error;
  }
  *handle = fd;
  return 0;
}

int PosixFileSystem::RenameEntry(DirectoryHandle dir, const std::string& from,
                                 const std::string& to) {
  return renameat(dir, from.c_str(), dir, to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::RemoveEntry(DirectoryHandle dir, const std::string& name) {
  return unlinkat(dir, name.c_str(), 0) == 0 ? 0 : errno;
}

int PosixFileSystem::SyncDirectory(DirectoryHandle dir) { return Sync(dir); }

int PosixFileSystem::Read(FileHandle handle, void* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  if (Stopping()) return EINTR;
  ssize_t r;
  do {
    r = read(handle, buffer, n);
  } while (r < 0 && Retry(errno));
  if (r < 0) return errno;
  *got = static_cast<std::size_t>(r);
  return 0;
}

int PosixFileSystem::ReadAt(FileHandle handle, std::uint64_t offset, void* buffer, std::size_t n,
                            std::size_t* got) {
  *got = 0;
  if (Stopping()) return EINTR;
  ssize_t r;
  do {
    r = pread(handle, buffer, n, static_cast<off_t>(offset));
  } while (r < 0 && Retry(errno));
  if (r < 0) return errno;
  *got = static_cast<std::size_t>(r);
  return 0;
}

int PosixFileSystem::Write(FileHandle handle, const void* buffer, std::size_t n, std::size_t* put) {
  // A regular file takes everything unless the disk fills; keep going after
  // a partial write so that a short count means the disk said no.
  *put = 0;
  if (Stopping()) return EINTR;
  const char* bytes = static_cast<const char*>(buffer);
  while (*put < n) {
    ssize_t w = write(handle, bytes + *put, n - *put);
    if (w < 0) {
      if (Retry(errno)) continue;
      return errno;
    }
    if (w == 0) break;
    *put += static_cast<std::size_t>(w);
  }
  return 0;
}

bool PosixFileSystem::MayCreateIn(DirectoryHandle dir) {
  return faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

std::uint32_t PosixFileSystem::NewFileMode() {
  // The umask is read by setting it, and put back at once: the program has
  // one thread.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~static_cast<std::uint32_t>(mask);
}

int PosixFileSystem::StatHandle(FileHandle handle, FileInfo* info) {
  struct stat st;
  if (fstat(handle, &st) != 0) return errno;
  *info = InfoFromStat(st);
  return 0;
}

int PosixFileSystem::SetMode(FileHandle handle, std::uint32_t mode) {
  int r;
  do {
    r = fchmod(handle, static_cast<mode_t>(mode));
  } while (r != 0 && Retry(errno));
  return r == 0 ? 0 : errno;
}

int PosixFileSystem::SetOwner(FileHandle handle, std::uint32_t owner, std::uint32_t group) {
  int r;
  do {
    r = fchown(handle, static_cast<uid_t>(owner), static_cast<gid_t>(group));
  } while (r != 0 && Retry(errno));
  return r == 0 ? 0 : errno;
}

int PosixFileSystem::Sync(FileHandle handle) {
  int r;
  do {
    r = fsync(handle);
  } while (r != 0 && Retry(errno));
  return r == 0 ? 0 : errno;
}

void PosixFileSystem::StartWriteback(FileHandle handle) {
#ifdef __linux__
  // Only a start: an error shows again at the Sync that follows.
  (void)sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)handle;
#endif
}

std::uint64_t PosixFileSystem::SpareHandles() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  // Those open, inherited ones too, as Linux lists them; elsewhere the
  // standard three.
  std::uint64_t open = 3;
  if (DIR* listing = opendir("/proc/self/fd")) {
    open = 0;
    while (const dirent* entry = readdir(listing)) {
      if (entry->d_name[0] != '.') ++open;
    }
    closedir(listing);
    if (open > 0) --open;  // the listing's own
  }
  const auto most = static_cast<std::uint64_t>(limit.rlim_cur);
  return most > open ? most - open : 0;
}

int PosixFileSystem::Close(FileHandle handle) {
  // Linux releases the descriptor even when close fails (EINTR included),
  // so close is never retried.
  return close(handle) == 0 ? 0 : errno;
}

}  // namespace platform
