#include "platform/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/failure_numbers.h"
#include "platform/host.h"
#include "platform/host_names.h"

namespace platform {
namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A DOS name taken apart: the host directory it starts from ("" is the
// current directory) and its non-empty components.
struct SplitName {
  std::string base;
  std::vector<std::string> components;
};

// Returns 0 or kPathNotFound (an unmapped drive, or a NUL byte in the name).
std::uint8_t Split(std::string_view dos_name, SplitName* split) {
  std::string_view rest = dos_name;
  split->base.clear();
  split->components.clear();
  // A Linux path ends at a NUL byte, so a name holding one would quietly
  // name a shorter file (BULLETIN\CA<NUL>LL.TXT would write BULLETIN/CA).
  // No file can have such a name: it names no path at all.
  if (dos_name.find('\0') != std::string_view::npos) return kPathNotFound;
  const DriveOfName drive = DriveOf(dos_name, &split->base);
  if (drive.prefix > 0) {
    if (drive.unmapped != 0) return kPathNotFound;
    rest.remove_prefix(drive.prefix);
  } else if (!dos_name.empty() && (dos_name[0] == '\\' || dos_name[0] == '/')) {
    split->base.assign(1, '/');
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = rest.size();
    if (end > start) split->components.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string DirectoryToList(const std::string& dir) { return dir.empty() ? "." : dir; }

// The failure number for a name that could not be looked up. A refused
// search (no permission) is "access denied"; every way of naming no path is
// "path not found".
std::uint8_t PathFailure(int error) {
  if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG) {
    return kPathNotFound;
  }
  return FailureNumberFromErrno(error, FileOperation::kOpen);
}

// One component looked up in dir.
struct Match {
  std::string name;  // the entry's spelling; empty when there is none
  bool has_info = false;
  FileInfo info;  // what name leads to, when has_info
};

// Finds the entry of dir that is name without regard to case. The exact
// spelling is tried first, with one stat and no listing, so that a
// directory that may be searched but not listed still works and a lookup
// costs the same however large the directory. Only when it is absent is
// the directory read, one entry at a time, for the byte-wise smallest case
// variant (so the choice never depends on the order of the listing). A
// directory that may not be listed has no variants to offer. Returns 0 or
// an errno value.
int MatchEntry(const std::string& dir, const std::string& name, Match* match) {
  match->name.clear();
  match->has_info = false;
  int error = Files().Stat(Join(dir, name), &match->info);
  if (error == 0) {
    match->name = name;
    match->has_info = true;
    return 0;
  }
  if (error != ENOENT) return error;
  std::string& best = match->name;
  error = Files().ScanDirectory(DirectoryToList(dir), [&](std::string_view entry) {
    if (!EqualIgnoringCase(entry, name)) return true;
    if (entry == name) {  // a dangling link of that very name
      best = entry;
      return false;
    }
    if (best.empty() || entry < best) best = entry;
    return true;
  });
  if (error == EACCES) {
    best.clear();
    return 0;
  }
  return error;
}

// Resolves every component but the last, which must be directories.
std::uint8_t ResolveDirectories(const SplitName& split, std::string* dir) {
  *dir = split.base;
  Match match;
  for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
    const std::string& component = split.components[i];
    if (component == "." || component == "..") {
      *dir = Join(*dir, component);
      continue;
    }
    if (int error = MatchEntry(*dir, component, &match)) return PathFailure(error);
    if (match.name.empty()) return kPathNotFound;
    std::string next = Join(*dir, match.name);
    if (!match.has_info) {
      if (int error = Files().Stat(next, &match.info)) return PathFailure(error);
    }
    if (match.info.kind != FileKind::kDirectory) return kPathNotFound;
    *dir = std::move(next);
  }
  return 0;
}

// The whole name as spelled, when looking it up at once can stand for the
// walk: it has a directory to match ("." does not count), and no "..",
// which a host may resolve by the spelling alone (Windows finds
// "FILE\..\X" where the walk refuses the file on the way).
bool SpelledPath(const SplitName& split, std::string* path) {
  bool has_directory = false;
  for (std::size_t i = 0; i < split.components.size(); ++i) {
    const std::string& component = split.components[i];
    if (component == "..") return false;
    if (i + 1 < split.components.size() && component != ".") has_directory = true;
  }
  if (!has_directory) return false;
  *path = split.base;
  for (const std::string& component : split.components) *path = Join(*path, component);
  return true;
}

// Shared by ResolveExisting and ResolveForCreate: resolves the directories,
// then matches the last component; *matched tells whether it was found, and
// *info holds what it leads to when *has_info.
std::uint8_t Resolve(std::string_view dos_name, std::string* host_path, bool* matched,
                     FileInfo* info = nullptr, bool* has_info = nullptr) {
  SplitName split;
  *matched = false;
  if (has_info != nullptr) *has_info = false;
  if (std::uint8_t failure = Split(dos_name, &split)) return failure;
  // When the name exists as spelled, every component on the way is a
  // directory of that very spelling, which the walk would take first: one
  // stat (1.4 us for 5 components) instead of one per component (about 1 us
  // each). Any failure leaves the answer to the walk, and so does anything
  // but a file or a directory: Windows finds a device name such as NUL under
  // any directory, there or not, where the walk stops at the missing one.
  std::string spelled;
  FileInfo spelled_info;
  if (SpelledPath(split, &spelled) && Files().Stat(spelled, &spelled_info) == 0 &&
      (spelled_info.kind == FileKind::kRegular || spelled_info.kind == FileKind::kDirectory)) {
    *host_path = std::move(spelled);
    *matched = true;
    if (info != nullptr && has_info != nullptr) {
      *info = spelled_info;
      *has_info = true;
    }
    return 0;
  }
  std::string dir;
  if (std::uint8_t failure = ResolveDirectories(split, &dir)) return failure;
  if (split.components.empty()) {
    // The name is a drive or the root: the directory itself.
    *host_path = DirectoryToList(dir);
    *matched = true;
    return 0;
  }
  const std::string& last = split.components.back();
  if (last == "." || last == "..") {
    *host_path = Join(dir, last);
    *matched = true;
    return 0;
  }
  Match match;
  if (int error = MatchEntry(dir, last, &match)) return PathFailure(error);
  *matched = !match.name.empty();
  *host_path = Join(dir, *matched ? match.name : last);
  if (info != nullptr && has_info != nullptr && match.has_info) {
    *info = match.info;
    *has_info = true;
  }
  return 0;
}

bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }

// What "does the file exist" makes of a failure number: absence, a name
// that names no path and a refused search all mean no (0); anything else
// (no descriptors left, no memory, an I/O error) is a failure of its own.
std::uint8_t FailureOfSearch(std::uint8_t failure) {
  if (failure == kFileNotFound || failure == kPathNotFound || failure == kAccessDenied) return 0;
  return failure;
}

// The same for an errno value of a stat: a dangling link, a loop or a
// refused search mean no.
std::uint8_t FailureOfStat(int error) {
  if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG ||
      error == EACCES) {
    return 0;
  }
  return FailureNumberFromErrno(error, FileOperation::kOpen);
}

}  // namespace

DriveOfName DriveOf(std::string_view dos_name, std::string* base) {
  DriveOfName drive;
  base->clear();
  const char letter = dos_name.size() >= 2 && dos_name[1] == ':' ? FoldCase(dos_name[0]) : '\0';
  if (letter < 'A' || letter > 'Z') return drive;
  drive.prefix = 2;
  // The mapped directory is a host path and is taken as it is. "C:NAME"
  // (relative to drive C's current directory under DOS) starts at the
  // mapped directory too: there is no per-drive current directory here.
  const std::optional<std::string> mapped = Env().Get(DriveVariable(letter));
  if (mapped.has_value() && !mapped->empty()) {
    *base = *mapped;
  } else if (!HostDriveRoot(letter, base)) {
    drive.unmapped = letter;
  }
  return drive;
}

std::string DriveVariable(char letter) { return std::string("TNBUL_DRIVE_") + letter; }

std::uint8_t ResolveExisting(std::string_view dos_name, std::string* host_path) {
  bool matched = false;
  if (std::uint8_t failure = Resolve(dos_name, host_path, &matched)) return failure;
  return matched ? 0 : kFileNotFound;
}

std::uint8_t ResolveForCreate(std::string_view dos_name, std::string* host_path) {
  bool matched = false;
  return Resolve(dos_name, host_path, &matched);
}

// "*" matches any run of characters (none included), "?" exactly one, every
// other character itself without regard to ASCII case. As under DOS, a
// pattern ending in ".*" also matches a name without an extension there:
// "*.*" matches every name, "USERS.*" matches USERS. The DOS quirk that "?"
// also matches nothing at the end of a name is not copied.
bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t star = std::string_view::npos;  // pattern index after the last "*"
  std::size_t star_name = 0;                  // name index that "*" was tried at
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      star_name = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star;
      n = ++star_name;
    } else {
      break;
    }
  }
  if (n == name.size()) {
    while (p < pattern.size() && pattern[p] == '*') ++p;
    if (p == pattern.size()) return true;
  }
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return MatchesDosPattern(name, pattern.substr(0, pattern.size() - 2));
  }
  return false;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

bool HasWildcards(std::string_view s) { return s.find_first_of("?*") != std::string_view::npos; }

std::uint8_t FindOrdinaryFile(std::string_view dos_name, bool* found, std::string* host_path) {
  *found = false;
  if (host_path != nullptr) host_path->clear();
  SplitName split;
  if (std::uint8_t failure = Split(dos_name, &split)) return FailureOfSearch(failure);
  if (split.components.empty()) return 0;
  const std::string& last = split.components.back();
  if (IsHiddenName(last)) return 0;
  if (!HasWildcards(last)) {
    // The one file that opening the name would reach, so that a name found
    // here is also the name that is opened.
    std::string path;
    bool matched = false;
    bool has_info = false;
    FileInfo info;
    if (std::uint8_t failure = Resolve(dos_name, &path, &matched, &info, &has_info)) {
      return FailureOfSearch(failure);
    }
    if (!matched) return 0;
    if (!has_info) {
      if (int error = Files().Stat(path, &info)) return FailureOfStat(error);
    }
    *found = info.kind == FileKind::kRegular && !info.hidden;
    if (*found && host_path != nullptr) *host_path = std::move(path);
    return 0;
  }
  std::string dir;
  if (std::uint8_t failure = ResolveDirectories(split, &dir)) return FailureOfSearch(failure);
  // The first ordinary file that matches will do, unless its name is
  // wanted: then the byte-wise smallest, so that the answer never depends
  // on the order of the listing. Either way only one name is kept.
  std::uint8_t failure = 0;
  std::string smallest;
  int error = Files().ScanDirectory(DirectoryToList(dir), [&](std::string_view name) {
    if (IsHiddenName(name) || !MatchesDosPattern(name, last)) return true;
    if (*found && name >= smallest) return true;
    FileInfo info;
    int stat_error = Files().Stat(Join(dir, std::string(name)), &info);
    if (stat_error != 0) {
      failure = FailureOfStat(stat_error);
      return failure == 0;
    }
    if (info.kind != FileKind::kRegular || info.hidden) return true;
    *found = true;
    smallest = name;
    return host_path != nullptr;
  });
  if (failure != 0) {
    *found = false;
    return failure;
  }
  if (error != 0) {
    *found = false;
    return FailureOfSearch(PathFailure(error));
  }
  if (*found && host_path != nullptr) *host_path = Join(dir, smallest);
  return 0;
}

std::uint8_t DosOpenRead(std::string_view dos_name, FileHandle* handle) {
  std::string host_path;
  if (std::uint8_t failure = ResolveExisting(dos_name, &host_path)) return failure;
  return FailureNumberFromErrno(Files().OpenRead(host_path, handle), FileOperation::kOpen);
}

}  // namespace platform
