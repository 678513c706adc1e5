#include "platform/win32/win32_file_system.h"

#include <cerrno>

#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {

int LastError() { return ErrnoFromWin32(GetLastError()); }

std::wstring WidePath(const std::string& path) {
  std::wstring wide = WideFromDos(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// 100-nanosecond ticks since 1601 as nanoseconds since 1970.
std::int64_t UnixNanos(const FILETIME& time) {
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - 116444736000000000LL) * 100;
}

FileInfo InfoFrom(const BY_HANDLE_FILE_INFORMATION& data, DWORD file_type) {
  FileInfo info;
  const DWORD attributes = data.dwFileAttributes;
  if (file_type != FILE_TYPE_DISK) {
    info.kind = FileKind::kOther;  // a console, a pipe, NUL
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    info.kind = FileKind::kDirectory;
  } else {
    info.kind = FileKind::kRegular;
  }
  info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.mtime_ns = UnixNanos(data.ftLastWriteTime);
  info.device = data.dwVolumeSerialNumber;
  info.inode = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  info.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.mode = info.read_only ? 0444 : 0666;
  info.hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  return info;
}

int InfoOfHandle(HANDLE h, FileInfo* info) {
  const DWORD type = GetFileType(h);
  BY_HANDLE_FILE_INFORMATION data = {};
  if (type == FILE_TYPE_DISK) {
    if (!GetFileInformationByHandle(h, &data)) return LastError();
  }
  *info = InfoFrom(data, type);
  return 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

Win32FileSystem::~Win32FileSystem() {
  for (HANDLE h : slots_) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
}

HANDLE Win32FileSystem::Lookup(FileHandle handle) const {
  if (handle < 0 || static_cast<std::size_t>(handle) >= slots_.size()) return INVALID_HANDLE_VALUE;
  return slots_[static_cast<std::size_t>(handle)];
}

int Win32FileSystem::Open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                          FileHandle* handle) {
  // A run asked to end starts no further open, read or write.
  if (StopRequestArrived()) return EINTR;
  HANDLE h = CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i] == INVALID_HANDLE_VALUE) {
      slots_[i] = h;
      *handle = static_cast<FileHandle>(i);
      return 0;
    }
  }
  slots_.push_back(h);
  *handle = static_cast<FileHandle>(slots_.size() - 1);
  return 0;
}

namespace {

// True when the system takes the name for a device (CON, NUL, COM1.TXT ...):
// its full name is then \\.\DEVICE.
bool IsDeviceName(const std::wstring& path) {
  wchar_t full[16];
  const DWORD n = GetFullPathNameW(path.c_str(), 16, full, nullptr);
  return n > 4 && n < 16 && std::wstring_view(full, 4) == L"\\\\.\\";
}

}  // namespace

int Win32FileSystem::Stat(const std::string& path, FileInfo* info) {
  const std::wstring wide = WidePath(path);
  // A device is looked at without opening it, as nothing ordinary.
  if (IsDeviceName(wide)) {
    *info = FileInfo{};
    return 0;
  }
  // Opened for its attributes only (a directory too, with backup semantics),
  // so that the file's identity comes with them.
  HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A name Windows cannot hold ("?" or "*" taken literally) names no
    // entry, as an absent one on Linux: the lookup then says which part.
    if (GetLastError() == ERROR_INVALID_NAME) return ENOENT;
    return LastError();
  }
  const int error = InfoOfHandle(h, info);
  CloseHandle(h);
  return error;
}

int Win32FileSystem::ReadLink(const std::string& path, std::string*) {
  if (GetFileAttributesW(WidePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return LastError();
  return EINVAL;
}

int Win32FileSystem::ScanDirectory(const std::string& dir,
                                   FunctionRef<bool(std::string_view)> visit) {
  std::wstring pattern = WidePath(dir);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L':') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // An empty directory (a drive's root has no "." to find).
    return error == ERROR_FILE_NOT_FOUND ? 0 : ErrnoFromWin32(error);
  }
  bool more = true;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    more = visit(DosFromWide(name));
    // The 8.3 name of a long one is a name of the same file, as DOS knew it.
    if (more && found.cAlternateFileName[0] != L'\0' && name != found.cAlternateFileName) {
      more = visit(DosFromWide(found.cAlternateFileName));
    }
  } while (more && FindNextFileW(search, &found));
  const DWORD error = more ? GetLastError() : ERROR_NO_MORE_FILES;
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : ErrnoFromWin32(error);
}

int Win32FileSystem::OpenRead(const std::string& path, FileHandle* handle) {
  FileHandle opened = -1;
  if (int error = Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING, &opened)) return error;
  if (GetFileType(Lookup(opened)) != FILE_TYPE_DISK) {
    Close(opened);
    return EACCES;
  }
  *handle = opened;
  return 0;
}

int Win32FileSystem::CreateTruncate(const std::string& path, FileHandle* handle) {
  // Windows refuses to truncate a read-only file, but Wine run as root lets
  // it through: ask the attribute first so that it holds everywhere.
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return EACCES;
  }
  return Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, handle);
}

int Win32FileSystem::CreateExclusive(const std::string& path, FileHandle* handle) {
  return Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, handle);
}

int Win32FileSystem::Read(FileHandle handle, void* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  if (StopRequestArrived()) return EINTR;
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  const DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD read = 0;
  if (!ReadFile(h, buffer, chunk, &read, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return ErrnoFromWin32(error);
  }
  *got = read;
  return 0;
}

int Win32FileSystem::ReadAt(FileHandle handle, std::uint64_t offset, void* buffer, std::size_t n,
                            std::size_t* got) {
  *got = 0;
  if (StopRequestArrived()) return EINTR;
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  // A read at an offset moves a synchronous handle's position: put it back.
  LARGE_INTEGER zero = {};
  LARGE_INTEGER position = {};
  if (!SetFilePointerEx(h, zero, &position, FILE_CURRENT)) return LastError();
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD read = 0;
  int error = 0;
  if (!ReadFile(h, buffer, chunk, &read, &at)) {
    const DWORD code = GetLastError();
    if (code != ERROR_HANDLE_EOF) error = ErrnoFromWin32(code);
    read = 0;
  }
  if (!SetFilePointerEx(h, position, nullptr, FILE_BEGIN) && error == 0) error = LastError();
  if (error == 0) *got = read;
  return error;
}

int Win32FileSystem::Write(FileHandle handle, const void* buffer, std::size_t n, std::size_t* put) {
  *put = 0;
  if (StopRequestArrived()) return EINTR;
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  const char* bytes = static_cast<const char*>(buffer);
  while (*put < n) {
    const std::size_t left = n - *put;
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(h, bytes + *put, chunk, &written, nullptr)) return LastError();
    if (written == 0) break;
    *put += written;
  }
  return 0;
}

int Win32FileSystem::StatHandle(FileHandle handle, FileInfo* info) {
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  return InfoOfHandle(h, info);
}

int Win32FileSystem::SetMode(FileHandle handle, std::uint32_t mode) {
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  FILE_BASIC_INFO basic = {};
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return LastError();
  const bool read_only = (mode & 0222) == 0;
  DWORD attributes = basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (read_only) attributes |= FILE_ATTRIBUTE_READONLY;
  if (attributes == basic.FileAttributes) return 0;
  // Zero times leave the times as they are; no attributes at all is
  // spelled FILE_ATTRIBUTE_NORMAL.
  FILE_BASIC_INFO change = {};
  change.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  if (!SetFileInformationByHandle(h, FileBasicInfo, &change, sizeof change)) return LastError();
  return 0;
}

int Win32FileSystem::Sync(FileHandle handle) {
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  return FlushFileBuffers(h) ? 0 : LastError();
}

int Win32FileSystem::Close(FileHandle handle) {
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  // The handle is gone whether or not the close succeeds.
  slots_[static_cast<std::size_t>(handle)] = INVALID_HANDLE_VALUE;
  return CloseHandle(h) ? 0 : LastError();
}

int Win32FileSystem::Rename(const std::string& from, const std::string& to) {
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), flags) ? 0 : LastError();
}

int Win32FileSystem::SyncDirectory(const std::string&) { return 0; }

int Win32FileSystem::Remove(const std::string& path) {
  return DeleteFileW(WidePath(path).c_str()) ? 0 : LastError();
}

}  // namespace platform
