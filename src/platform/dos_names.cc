#include "platform/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace platform {
namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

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
  char letter = dos_name.size() >= 2 && dos_name[1] == ':' ? FoldCase(dos_name[0]) : '\0';
  if (letter >= 'A' && letter <= 'Z') {
    // The mapped directory is a host path and is taken as it is. "C:NAME"
    // (relative to drive C's current directory under DOS) starts at the
    // mapped directory too: there is no per-drive current directory here.
    std::optional<std::string> mapped = Env().Get(std::string("TNBUL_DRIVE_") + letter);
    if (!mapped.has_value() || mapped->empty()) return kPathNotFound;
    split->base = *mapped;
    rest.remove_prefix(2);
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

// The failure number for a directory on the way that could not be looked at.
std::uint8_t PathFailure(int error) {
  if (error == ENOENT || error == ENOTDIR || error == ELOOP) return kPathNotFound;
  return FailureNumberFromErrno(error, FileOperation::kOpen);
}

// Finds the entry of dir that is name without regard to case: the exact
// name if it is there, else the byte-wise smallest case variant, so that the
// choice never depends on the order of the directory listing. Returns 0
// (with *found possibly empty when there is none) or an errno value.
int MatchEntry(const std::string& dir, const std::string& name, std::string* found) {
  found->clear();
  std::vector<std::string> names;
  if (int error = Files().ListDirectory(DirectoryToList(dir), &names)) return error;
  for (const std::string& entry : names) {
    if (!EqualIgnoringCase(entry, name)) continue;
    if (entry == name) {
      *found = entry;
      return 0;
    }
    if (found->empty() || entry < *found) *found = entry;
  }
  return 0;
}

// Resolves every component but the last, which must be directories.
std::uint8_t ResolveDirectories(const SplitName& split, std::string* dir) {
  *dir = split.base;
  for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
    const std::string& component = split.components[i];
    if (component == "." || component == "..") {
      *dir = Join(*dir, component);
      continue;
    }
    std::string found;
    if (int error = MatchEntry(*dir, component, &found)) return PathFailure(error);
    if (found.empty()) return kPathNotFound;
    std::string next = Join(*dir, found);
    FileInfo info;
    if (int error = Files().Stat(next, &info)) return PathFailure(error);
    if (info.kind != FileKind::kDirectory) return kPathNotFound;
    *dir = next;
  }
  return 0;
}

// Shared by ResolveExisting and ResolveForCreate: resolves the directories,
// then matches the last component; *matched tells whether it was found.
std::uint8_t Resolve(std::string_view dos_name, std::string* host_path, bool* matched) {
  SplitName split;
  *matched = false;
  if (std::uint8_t failure = Split(dos_name, &split)) return failure;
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
  std::string found;
  if (int error = MatchEntry(dir, last, &found)) return PathFailure(error);
  *matched = !found.empty();
  *host_path = Join(dir, *matched ? found : last);
  return 0;
}

bool IsOrdinaryFile(const std::string& host_path) {
  FileInfo info;
  return Files().Stat(host_path, &info) == 0 && info.kind == FileKind::kRegular;
}

bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }

}  // namespace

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

bool HasWildcards(std::string_view s) { return s.find_first_of("?*") != std::string_view::npos; }

std::vector<std::string> FindOrdinaryFiles(std::string_view dos_name) {
  std::vector<std::string> files;
  SplitName split;
  if (Split(dos_name, &split) != 0 || split.components.empty()) return files;
  const std::string& last = split.components.back();
  if (!HasWildcards(last)) {
    // The one file that opening the name would reach, so that a name found
    // here is also the name that is opened.
    std::string host_path;
    if (IsHiddenName(last) || ResolveExisting(dos_name, &host_path) != 0) return files;
    if (IsOrdinaryFile(host_path)) files.push_back(host_path);
    return files;
  }
  std::string dir;
  if (ResolveDirectories(split, &dir) != 0) return files;
  std::vector<std::string> names;
  if (Files().ListDirectory(DirectoryToList(dir), &names) != 0) return files;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (IsHiddenName(name) || !MatchesDosPattern(name, last)) continue;
    std::string host_path = Join(dir, name);
    if (IsOrdinaryFile(host_path)) files.push_back(host_path);
  }
  return files;
}

std::uint8_t DosOpenRead(std::string_view dos_name, FileHandle* handle) {
  std::string host_path;
  if (std::uint8_t failure = ResolveExisting(dos_name, &host_path)) return failure;
  return FailureNumberFromErrno(Files().OpenRead(host_path, handle), FileOperation::kOpen);
}

}  // namespace platform
