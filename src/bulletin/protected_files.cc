/*
 * Keeps a list of files and answers whether a rename onto a given directory entry would hit one of
 * them. Add and AddHostPath only record names; Refresh looks up where each one is now, and Find
 * compares against what the last Refresh stored, without touching the disk. Refresh must therefore
 * run before Find, and again whenever the disk may have changed.
 */
#include "bulletin/protected_files.h"

#include <cerrno>
#include <string>

#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bulletin {
namespace {

// ENOTDIR counts as well: when a part of the path is not a directory, nothing can exist below it.
bool Absent(int error) { return error == ENOENT || error == ENOTDIR; }

// Fills in where the file at path is now. Returns 0 or an errno value.
int LookUp(std::string path, ProtectedFile* file) {
  file->present = false;
  file->entries.clear();
  // Each pass handles one path and, if that is a link, goes on with its target.
  for (int hop = 0; hop <= platform::kMaxLinkHops; ++hop) {
    const std::string directory = DirectoryOf(path);
    platform::FileInfo directory_info;
    int error = platform::Files().Stat(directory.empty() ? "." : directory, &directory_info);
    if (Absent(error)) return 0;
    if (error != 0) return error;
    // Recorded before the path itself is examined, so the entry stays protected when no file is
    // there or a link dangles. For "/b/NEWS" the directory is "/b/" and the stored name "NEWS".
    file->entries.push_back(
        {directory_info.device, directory_info.inode, path.substr(directory.size())});
    std::string target;
    error = platform::Files().ReadLink(path, &target);
    if (error == 0) {
      path = LinkTargetPath(directory, target);
      continue;
    }
    if (Absent(error)) return 0;
    // EINVAL is how readlink says that the path exists but is no symbolic link, so the chain ends
    // here and this is the file itself.
    if (error != EINVAL) return error;
    platform::FileInfo info;
    error = platform::Files().Stat(path, &info);
    if (Absent(error)) return 0;
    if (error != 0) return error;
    // No bulletin can replace a directory (and an empty name is the current one).
    if (info.kind == platform::FileKind::kDirectory) {
      file->entries.clear();
      return 0;
    }
    file->present = true;
    file->device = info.device;
    file->inode = info.inode;
    return 0;
  }
  return 0;  // a loop of links leads to no file
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // Keeping the slash lets callers join by plain appending and cut the name off by length:
  // "/b/NEWS" gives "/b/", and "NEWS" gives "".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LinkTargetPath(const std::string& directory, const std::string& target) {
  // A relative target counts from the directory that holds the link, not from the current one:
  // "../x" in "/b/" becomes "/b/../x".
  return !target.empty() && target[0] == '/' ? target : directory + target;
}

void ProtectedFiles::Add(const text::ShortString& dos_name) {
  // The empty host path makes Refresh resolve the DOS name anew each time; until then the file has
  // no entries and matches nothing.
  files_.push_back(ProtectedFile{dos_name, "", false, 0, 0, {}});
}

void ProtectedFiles::AddHostPath(const std::string& host_path) {
  if (host_path.empty()) return;
  files_.push_back(ProtectedFile{text::ShortString(host_path), host_path, false, 0, 0, {}});
}

std::uint8_t ProtectedFiles::Refresh() {
  for (ProtectedFile& file : files_) {
    std::string path = file.host_path;
    if (path.empty()) {
      // The entry a new file of that name would take counts as well.
      std::uint8_t failure = platform::ResolveForCreate(file.name.view(), &path);
      // With no place for the name to resolve to, results of an earlier lookup are cleared so that
      // Find cannot match a stale entry.
      if (failure == platform::kFileNotFound || failure == platform::kPathNotFound) {
        file.present = false;
        file.entries.clear();
        continue;
      }
      if (failure != 0) return failure;
    }
    // A failure ends the pass at once, leaving the files after this one as they were last looked
    // up, so the list is not to be relied on then.
    if (int error = LookUp(path, &file)) {
      return platform::FailureNumberFromErrno(error, platform::FileOperation::kOpen);
    }
  }
  return 0;
}

const ProtectedFile* ProtectedFiles::Find(const platform::FileInfo& directory,
                                          const std::string& name,
                                          const platform::FileInfo* existing) const {
  for (const ProtectedFile& file : files_) {
    // Device and inode together identify the file under any name, which catches a hard link in
    // another directory that the entry comparison below would miss.
    if (existing != nullptr && file.present && file.device == existing->device &&
        file.inode == existing->inode) {
      return &file;
    }
    for (const ProtectedFile::Entry& entry : file.entries) {
      if (entry.directory_device == directory.device && entry.directory_inode == directory.inode &&
          platform::EqualIgnoringCase(entry.name, name)) {
        return &file;
      }
    }
  }
  return nullptr;
}

}  // namespace bulletin
