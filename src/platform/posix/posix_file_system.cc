#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/posix_process.h"

namespace platform {
namespace {

FileInfo InfoFromStat(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FileKind::kRegular;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileKind::kDirectory;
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
  return info;
}

// A call interrupted by a signal is made again, unless the signal asked the
// run to end (a keyboard break, a request to terminate): then it fails with
// EINTR, and the run stops there.
bool Retry(int error) { return error == EINTR && !StopSignalArrived(); }

// A run that is asked to end starts no further open, read or write, so it
// ends at the next one, however long the work between them.
bool Stopping() { return StopSignalArrived(); }

int OpenWith(const std::string& path, int flags, mode_t mode, FileHandle* handle) {
  if (Stopping()) return EINTR;
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, mode);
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
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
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
  if (int error = OpenWith(path, O_RDONLY | O_NONBLOCK, 0, &fd)) {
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

int PosixFileSystem::CreateTruncate(const std::string& path, FileHandle* handle) {
  // O_NONBLOCK: a FIFO nobody reads fails with ENXIO instead of waiting.
  FileHandle fd = -1;
  if (int error = OpenWith(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0666, &fd)) {
    return error;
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

int PosixFileSystem::CreateExclusive(const std::string& path, FileHandle* handle) {
  return OpenWith(path, O_WRONLY | O_CREAT | O_EXCL, 0666, handle);
}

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

bool PosixFileSystem::MayCreateIn(const std::string& dir) {
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(dir.c_str(), W_OK | X_OK) == 0;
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

int PosixFileSystem::Sync(FileHandle handle) {
  int r;
  do {
    r = fsync(handle);
  } while (r != 0 && Retry(errno));
  return r == 0 ? 0 : errno;
}

int PosixFileSystem::Close(FileHandle handle) {
  // Linux releases the descriptor even when close fails (EINTR included),
  // so close is never retried.
  return close(handle) == 0 ? 0 : errno;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::SyncDirectory(const std::string& dir) {
  FileHandle fd = -1;
  if (int error = OpenWith(dir, O_RDONLY | O_DIRECTORY, 0, &fd)) return error;
  int error = Sync(fd);
  close(fd);
  return error;
}

int PosixFileSystem::Remove(const std::string& path) {
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
