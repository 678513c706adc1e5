/*
 * Carries out the file system seam with wide-character Win32 calls and answers with errno values.
 * Callers hold small integers that index slots_ for files and directories_ for held directories;
 * INVALID_HANDLE_VALUE marks a free place in either. A held directory is pinned by its open
 * handle, but its entries are reached by joining the stored path and the name, so OpenDirectory
 * must come before the entry calls. Open, OpenDirectory, Read, ReadAt and Write answer EINTR once
 * a stop is requested; closing, renaming and removing do not ask, so cleaning up still works then.
 */
#include "platform/win32/win32_file_system.h"

#include <cerrno>

#include "platform/host.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {

// Call it straight after the failing call: another Win32 call in between may replace the thread's
// error code.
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
  // The constant is 1970-01-01 in ticks since 1601. A count of 116444736010000000 leaves 10000000
  // ticks, times 100 is 1000000000 ns: one second past 1970.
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
  // Index and volume serial number together identify a file, whatever name led to it. The halves
  // join as high 2, low 5 to 8589934597.
  info.inode = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  info.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // Only the read-only attribute stands behind these bits; SetMode goes the other way, from the
  // write bits to the attribute.
  info.mode = info.read_only ? 0444 : 0666;
  info.hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  return info;
}

int InfoOfHandle(HANDLE h, FileInfo* info) {
  const DWORD type = GetFileType(h);
  BY_HANDLE_FILE_INFORMATION data = {};
  // Only a disk handle has file information to ask for. A console or pipe keeps the zeroed record,
  // so its kind is the one field that tells anything.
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
  for (const HeldDirectory& dir : directories_) {
    if (dir.handle != INVALID_HANDLE_VALUE) CloseHandle(dir.handle);
  }
}

// A negative number, one past the end and a closed slot all give INVALID_HANDLE_VALUE, so callers
// need a single test before they answer EBADF.
HANDLE Win32FileSystem::Lookup(FileHandle handle) const {
  if (handle < 0 || static_cast<std::size_t>(handle) >= slots_.size()) return INVALID_HANDLE_VALUE;
  return slots_[static_cast<std::size_t>(handle)];
}

int Win32FileSystem::Open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                          FileHandle* handle) {
  // A run asked to end starts no further open, read or write.
  if (StopRequested()) return EINTR;
  HANDLE h = CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  // The lowest free slot is used again: with 0, 1 and 2 open, closing 1 makes the next open return
  // 1. A number must therefore not be used after its Close, as it may name another file by then.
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
  // A full name that does not fit returns the size needed, 16 or more, and so counts as ordinary
  // without the buffer being read. CON becomes \\.\CON, length 7, and passes the test.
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
  // The error is fetched inside InfoOfHandle, before CloseHandle can change the thread's last
  // error.
  const int error = InfoOfHandle(h, info);
  CloseHandle(h);
  return error;
}

int Win32FileSystem::ReadLink(const std::string& path, std::string*) {
  if (GetFileAttributesW(WidePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return LastError();
  // An existing name gets the answer readlink gives for something that is not a link, and the
  // target is never written; a missing one has already returned its own error.
  return EINVAL;
}

int Win32FileSystem::ScanDirectory(const std::string& dir,
                                   FunctionRef<bool(std::string_view)> visit) {
  std::wstring pattern = WidePath(dir);
  // A separator goes in only where one is needed: "A" becomes "A\*", while "C:" becomes "C:*",
  // which keeps meaning the current directory of that drive. An empty name gives "*", the current
  // directory.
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
    // In a do-while, continue goes to the condition, so the search still moves on to the next
    // entry.
    if (name == L"." || name == L"..") continue;
    more = visit(DosFromWide(name));
    // The 8.3 name of a long one is a name of the same file, as DOS knew it.
    if (more && found.cAlternateFileName[0] != L'\0' && name != found.cAlternateFileName) {
      more = visit(DosFromWide(found.cAlternateFileName));
    }
  } while (more && FindNextFileW(search, &found));
  // When the visitor stopped the scan, no call failed and the last error means nothing, so it
  // counts as a normal end. Otherwise the code is from FindNextFileW and must be read before
  // FindClose.
  const DWORD error = more ? GetLastError() : ERROR_NO_MORE_FILES;
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : ErrnoFromWin32(error);
}

int Win32FileSystem::OpenRead(const std::string& path, FileHandle* handle) {
  FileHandle opened = -1;
  if (int error = Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING, &opened)) return error;
  // Consoles, pipes and other devices are refused once open, when their type can be asked for. The
  // caller's handle is written only on success.
  if (GetFileType(Lookup(opened)) != FILE_TYPE_DISK) {
    Close(opened);
    return EACCES;
  }
  *handle = opened;
  return 0;
}

namespace {

// The path the system gives an open handle, or "" when it cannot say.
std::wstring FinalPath(HANDLE h) {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetFinalPathNameByHandleW(h, buffer, MAX_PATH + 1, FILE_NAME_NORMALIZED);
  // On success n leaves out the terminator, so it is at most MAX_PATH; a larger n is the size a
  // longer path would need, and the buffer then holds no usable name.
  if (n == 0 || n > MAX_PATH) return L"";
  return std::wstring(buffer, n);
}

HANDLE OpenDirectoryHandle(const std::wstring& path, DWORD share) {
  // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW does not open a directory.
  return CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, share, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

int Win32FileSystem::OpenDirectory(const std::string& path, DirectoryHandle* dir) {
  if (StopRequested()) return EINTR;
  // No FILE_SHARE_DELETE: while it is held, nobody renames or removes it.
  HANDLE h =
      OpenDirectoryHandle(WidePath(path.empty() ? "." : path), FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  for (std::size_t i = 0; i < directories_.size(); ++i) {
    if (directories_[i].handle == INVALID_HANDLE_VALUE) {
      // The path is kept as given, even when empty: EntryPath then returns the bare name, which
      // leads to the current directory, the one opened here as ".".
      directories_[i] = HeldDirectory{h, path};
      *dir = static_cast<DirectoryHandle>(i);
      return 0;
    }
  }
  directories_.push_back(HeldDirectory{h, path});
  *dir = static_cast<DirectoryHandle>(directories_.size() - 1);
  return 0;
}

int Win32FileSystem::CloseDirectory(DirectoryHandle dir) {
  // Joining "." gives an empty string only for a number that holds no open directory, so this is
  // the validity test; RenameEntry and SyncDirectory use it too.
  if (EntryPath(dir, ".").empty()) return EBADF;
  HeldDirectory& held = directories_[static_cast<std::size_t>(dir)];
  const BOOL closed = CloseHandle(held.handle);
  held = HeldDirectory{};
  return closed ? 0 : LastError();
}

std::string Win32FileSystem::EntryPath(DirectoryHandle dir, const std::string& name) const {
  if (dir < 0 || static_cast<std::size_t>(dir) >= directories_.size()) return "";
  const HeldDirectory& held = directories_[static_cast<std::size_t>(dir)];
  if (held.handle == INVALID_HANDLE_VALUE) return "";
  if (held.path.empty()) return name;
  const char last = held.path.back();
  // No separator is added after a slash or a colon: "A" and "X" give "A/X", "C:" and "X" give
  // "C:X". WidePath turns the slash round later.
  return last == '/' || last == '\\' || last == ':' ? held.path + name : held.path + "/" + name;
}

int Win32FileSystem::StatEntry(DirectoryHandle dir, const std::string& name, FileInfo* info) {
  const std::string path = EntryPath(dir, name);
  if (path.empty()) return EBADF;
  return Stat(path, info);
}

int Win32FileSystem::ReadLinkEntry(DirectoryHandle dir, const std::string& name, std::string*) {
  const std::string path = EntryPath(dir, name);
  if (path.empty()) return EBADF;
  if (GetFileAttributesW(WidePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return LastError();
  return EINVAL;
}

int Win32FileSystem::CreateEntry(DirectoryHandle dir, const std::string& name, std::uint32_t,
                                 FileHandle* handle) {
  // No permission bits to give: a read-only bulletin is never replaced.
  const std::string path = EntryPath(dir, name);
  if (path.empty()) return EBADF;
  // CREATE_NEW fails with EEXIST when the name is taken, so an existing file is never opened or
  // cut short here. Others may read the new file while it is written, but not write to it.
  return Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, handle);
}

int Win32FileSystem::OpenEntryForWriting(DirectoryHandle dir, const std::string& name,
                                         FileHandle* handle) {
  const std::string path = EntryPath(dir, name);
  if (path.empty()) return EBADF;
  FileHandle opened = -1;
  if (int error = Open(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, &opened)) return error;
  // Only a device is written in place, never a disk file put there meanwhile.
  if (GetFileType(Lookup(opened)) == FILE_TYPE_DISK) {
    Close(opened);
    return EEXIST;
  }
  *handle = opened;
  return 0;
}

int Win32FileSystem::RenameEntry(DirectoryHandle dir, const std::string& from,
                                 const std::string& to) {
  const std::string here = EntryPath(dir, ".");
  if (here.empty()) return EBADF;
  // The held directory cannot move, but its name could now lead elsewhere
  // (a parent swapped): the move goes by name, so the name must still lead
  // to the directory held, looked at right before the move.
  const HeldDirectory& held = directories_[static_cast<std::size_t>(dir)];
  HANDLE now = OpenDirectoryHandle(WidePath(held.path.empty() ? "." : held.path), kShareAll);
  if (now == INVALID_HANDLE_VALUE) return LastError();
  const std::wstring held_path = FinalPath(held.handle);
  // FinalPath gives "" when it fails, and two failures would compare equal; the test for empty
  // keeps that from passing as the same directory.
  const bool same = !held_path.empty() && held_path == FinalPath(now);
  CloseHandle(now);
  if (!same) return ENOENT;
  // Replacing lets the move land on an existing target, as a rename does on Linux. Writing through
  // makes the call wait until the move is on disk, which SyncDirectory relies on.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  return MoveFileExW(WidePath(EntryPath(dir, from)).c_str(), WidePath(EntryPath(dir, to)).c_str(),
                     flags)
             ? 0
             : LastError();
}

int Win32FileSystem::RemoveEntry(DirectoryHandle dir, const std::string& name) {
  const std::string path = EntryPath(dir, name);
  if (path.empty()) return EBADF;
  return DeleteFileW(WidePath(path).c_str()) ? 0 : LastError();
}

// The rename is written through: nothing is left to push.
int Win32FileSystem::SyncDirectory(DirectoryHandle dir) {
  return EntryPath(dir, ".").empty() ? EBADF : 0;
}

int Win32FileSystem::Read(FileHandle handle, void* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  if (StopRequested()) return EINTR;
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  // ReadFile takes a 32-bit count. A plain cast would turn 0x100000000 into 0, and the empty read
  // would look like the end of the file; capped at 1 GiB it is just a short read.
  const DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD read = 0;
  if (!ReadFile(h, buffer, chunk, &read, nullptr)) {
    const DWORD error = GetLastError();
    // The end of a file and a pipe whose writer has gone are both the end of the data: success
    // with *got at 0.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return ErrnoFromWin32(error);
  }
  *got = read;
  return 0;
}

int Win32FileSystem::ReadAt(FileHandle handle, std::uint64_t offset, void* buffer, std::size_t n,
                            std::size_t* got) {
  *got = 0;
  if (StopRequested()) return EINTR;
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  // A read at an offset moves a synchronous handle's position: put it back.
  LARGE_INTEGER zero = {};
  LARGE_INTEGER position = {};
  if (!SetFilePointerEx(h, zero, &position, FILE_CURRENT)) return LastError();
  OVERLAPPED at = {};
  // The offset goes in as two halves: 0x100000200 gives Offset 0x200 and OffsetHigh 1.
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
  // The position is put back after a failed read too, so that a following Read goes on where it
  // was. An error of the read itself is kept over one from here.
  if (!SetFilePointerEx(h, position, nullptr, FILE_BEGIN) && error == 0) error = LastError();
  if (error == 0) *got = read;
  return error;
}

int Win32FileSystem::Write(FileHandle handle, const void* buffer, std::size_t n, std::size_t* put) {
  *put = 0;
  if (StopRequested()) return EINTR;
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  const char* bytes = static_cast<const char*>(buffer);
  // Large buffers go out in pieces: 0x50000000 bytes as 0x40000000 and then 0x10000000. On a
  // failure *put still tells how much was written before it.
  while (*put < n) {
    const std::size_t left = n - *put;
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(h, bytes + *put, chunk, &written, nullptr)) return LastError();
    // A write that takes nothing would repeat for ever. The result is then 0 with *put below n, so
    // callers must compare the two.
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
  // A file is read-only when nobody may write: 0444 & 0222 is 0, while 0644 & 0222 is 0200 and
  // leaves it writable. The other bits have no effect.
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
  // FlushFileBuffers needs write access, so a handle from OpenRead fails here.
  return FlushFileBuffers(h) ? 0 : LastError();
}

int Win32FileSystem::Close(FileHandle handle) {
  HANDLE h = Lookup(handle);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  // The handle is gone whether or not the close succeeds.
  slots_[static_cast<std::size_t>(handle)] = INVALID_HANDLE_VALUE;
  return CloseHandle(h) ? 0 : LastError();
}

}  // namespace platform
