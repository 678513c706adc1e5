#include "driver/planned_files.h"

#include <algorithm>
#include <cerrno>

#include "bulletin/protected_files.h"
#include "platform/host.h"

namespace driver {

void PlannedFiles::Add(const std::string& directory, const std::string& name, int line_number) {
  platform::FileInfo dir;
  if (disk_.Stat(directory.empty() ? "." : directory, &dir) != 0) return;
  planned_.push_back({dir.device, dir.inode, name, line_number});
}

int PlannedFiles::LineAt(const std::string& dir, const std::string& name) {
  if (planned_.empty()) return 0;
  platform::FileInfo info;
  if (disk_.Stat(dir.empty() ? "." : dir, &info) != 0) return 0;
  // The latest pair's, when two write the same file.
  for (auto it = planned_.rbegin(); it != planned_.rend(); ++it) {
    if (it->directory_device == info.device && it->directory_inode == info.inode &&
        it->name == name) {
      return it->line_number;
    }
  }
  return 0;
}

int PlannedFiles::WrittenBy(const std::string& path) {
  platform::FileInfo info;
  if (disk_.Stat(path, &info) != ENOENT) return 0;
  // Followed as a bulletin's plan follows a link (a dangling one included).
  std::string at = path;
  for (int hop = 0; hop <= platform::kMaxLinkHops; ++hop) {
    const std::string directory = bulletin::DirectoryOf(at);
    const std::string name = at.substr(directory.size());
    if (const int line = LineAt(directory, name)) return line;
    std::string target;
    if (disk_.ReadLink(at, &target) != 0) return 0;
    at = bulletin::LinkTargetPath(directory, target);
  }
  return 0;
}

int PlannedFiles::Stat(const std::string& path, platform::FileInfo* info) {
  const int error = disk_.Stat(path, info);
  if (error != ENOENT || WrittenBy(path) == 0) return error;
  *info = platform::FileInfo{};
  info->kind = platform::FileKind::kRegular;
  return 0;
}

int PlannedFiles::ScanDirectory(const std::string& dir,
                                platform::FunctionRef<bool(std::string_view)> visit) {
  std::vector<std::string> added;
  platform::FileInfo info;
  if (!planned_.empty() && disk_.Stat(dir, &info) == 0) {
    for (const Planned& file : planned_) {
      if (file.directory_device == info.device && file.directory_inode == info.inode &&
          std::find(added.begin(), added.end(), file.name) == added.end()) {
        added.push_back(file.name);
      }
    }
  }
  bool stopped = false;
  const int error = disk_.ScanDirectory(dir, [&](std::string_view name) {
    std::erase(added, name);
    stopped = !visit(name);
    return !stopped;
  });
  if (error != 0 || stopped) return error;
  for (const std::string& name : added) {
    if (!visit(name)) break;
  }
  return 0;
}

UsePlannedFiles::UsePlannedFiles(PlannedFiles& files) : disk_(platform::CurrentHost().files) {
  platform::CurrentHost().files = &files;
}

UsePlannedFiles::~UsePlannedFiles() { platform::CurrentHost().files = disk_; }

}  // namespace driver
