/*
 * Overlays the disk with bulletins that are planned but not written, so that lookups find them as
 * ordinary files. Add records each one under its directory's device and inode, and Stat, StatEntry
 * and ScanDirectory ask the disk first and bring in the records where it has no such entry.
 * UsePlannedFiles installs the overlay as the host's file system and takes it out again, so the
 * PlannedFiles must outlive it.
 */
#include "driver/planned_files.h"

#include <algorithm>
#include <cerrno>

#include "bulletin/protected_files.h"
#include "platform/host.h"

namespace driver {

void PlannedFiles::Add(const std::string& directory, const std::string& name, int line_number) {
  platform::FileInfo dir;
  // An empty directory means the current one. A directory that cannot be examined leaves the
  // bulletin unrecorded.
  if (disk_.Stat(directory.empty() ? "." : directory, &dir) != 0) return;
  planned_.push_back({dir.device, dir.inode, name, line_number});
}

const PlannedFiles::Planned* PlannedFiles::Find(const platform::FileInfo& directory,
                                                const std::string& name) const {
  // The latest pair's, when two write the same file.
  for (auto it = planned_.rbegin(); it != planned_.rend(); ++it) {
    // Device and inode identify the directory, so two spellings of its path match; the name is
    // compared byte for byte.
    if (it->directory_device == directory.device && it->directory_inode == directory.inode &&
        it->name == name) {
      return &*it;
    }
  }
  return nullptr;
}

const PlannedFiles::Planned* PlannedFiles::Follow(std::string path) {
  if (planned_.empty()) return nullptr;
  // As a bulletin's plan follows a link (a dangling one included).
  for (int hop = 0; hop <= platform::kMaxLinkHops; ++hop) {
    const std::string directory = bulletin::DirectoryOf(path);
    platform::FileInfo dir;
    if (disk_.Stat(directory.empty() ? "." : directory, &dir) != 0) return nullptr;
    // The rest of the path after its directory part is the entry name: with "out/" as the
    // directory, "out/a.txt" looks for "a.txt".
    if (const Planned* file = Find(dir, path.substr(directory.size()))) return file;
    std::string target;
    // Failure here means path is no readable link, so there is nothing further to follow.
    if (disk_.ReadLink(path, &target) != 0) return nullptr;
    path = bulletin::LinkTargetPath(directory, target);
  }
  return nullptr;
}

platform::FileInfo PlannedFiles::InfoOf() const {
  platform::FileInfo info;
  info.kind = platform::FileKind::kRegular;
  info.mode = new_file_mode_;
  // A umask that takes every write bit makes the run's new file read-only.
  info.read_only = (new_file_mode_ & 0222) == 0;
  return info;
}

int PlannedFiles::WrittenBy(const std::string& path) {
  platform::FileInfo info;
  // Only ENOENT counts as nothing there; an existing file or another error, such as a denied
  // search, gives 0.
  if (disk_.Stat(path, &info) != ENOENT) return 0;
  const Planned* file = Follow(path);
  return file != nullptr ? file->line_number : 0;
}

int PlannedFiles::Stat(const std::string& path, platform::FileInfo* info) {
  const int error = disk_.Stat(path, info);
  if (error != ENOENT) return error;
  const Planned* file = Follow(path);
  if (file == nullptr) return error;
  *info = InfoOf();
  return 0;
}

int PlannedFiles::StatEntry(platform::DirectoryHandle dir, const std::string& name,
                            platform::FileInfo* info) {
  const int error = disk_.StatEntry(dir, name, info);
  platform::FileInfo directory;
  // Examining "." through the handle yields the device and inode that Find compares, as no path is
  // known here.
  if (error != ENOENT || disk_.StatEntry(dir, ".", &directory) != 0) return error;
  const Planned* file = Find(directory, name);
  if (file == nullptr) return error;
  *info = InfoOf();
  return 0;
}

int PlannedFiles::ScanDirectory(const std::string& dir,
                                platform::FunctionRef<bool(std::string_view)> visit) {
  std::vector<std::string> added;
  platform::FileInfo info;
  if (!planned_.empty() && disk_.Stat(dir, &info) == 0) {
    for (const Planned& file : planned_) {
      // Two pairs may plan the same file; its name is listed once.
      if (file.directory_device == info.device && file.directory_inode == info.inode &&
          std::find(added.begin(), added.end(), file.name) == added.end()) {
        added.push_back(file.name);
      }
    }
  }
  bool stopped = false;
  const int error = disk_.ScanDirectory(dir, [&](std::string_view name) {
    // Names the disk reports itself are dropped from added, so none is visited twice.
    std::erase(added, name);
    stopped = !visit(name);
    return !stopped;
  });
  // After an error or a visitor's stop, no planned name may follow.
  if (error != 0 || stopped) return error;
  for (const std::string& name : added) {
    if (!visit(name)) break;
  }
  return 0;
}

UsePlannedFiles::UsePlannedFiles(PlannedFiles& files) : disk_(platform::CurrentHost().files) {
  platform::CurrentHost().files = &files;
}

// Puts back the pointer saved at construction, so nested uses must end in reverse order.
UsePlannedFiles::~UsePlannedFiles() { platform::CurrentHost().files = disk_; }

}  // namespace driver
