/*
 * Resolves a path one component at a time, recording the directory of each lookup. Components wait
 * in a queue, and a link's target goes in at its front, so it is walked before the rest of the
 * path. The parts already resolved name the directory of the next lookup.
 */
#include "platform/lookup_directories.h"

#include <algorithm>
#include <cerrno>
#include <deque>

#include "platform/host.h"

namespace platform {
namespace {

// No parts give "/" or "."; a and b give "/a/b" or "a/b".
std::string DirectoryPath(bool absolute, const std::vector<std::string>& done) {
  std::string path = absolute ? "/" : "";
  for (const std::string& part : done) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
  }
  return path.empty() ? "." : path;
}

std::string Child(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

void AddOnce(const std::string& dir, std::vector<std::string>* directories) {
  if (std::find(directories->begin(), directories->end(), dir) == directories->end()) {
    directories->push_back(dir);
  }
}

}  // namespace

std::deque<std::string> HostPathComponents(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

int LookupDirectories(const std::string& path, std::vector<std::string>* directories) {
  directories->clear();
  bool absolute = !path.empty() && path[0] == '/';
  std::deque<std::string> pending = HostPathComponents(path);
  // The path walked so far, without links: each entry a real directory,
  // or ".." above the start of a relative path.
  std::vector<std::string> done;
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == ".") continue;
    const std::string dir = DirectoryPath(absolute, done);
    AddOnce(dir, directories);
    if (part == "..") {
      // ".." leads wherever the directory has been moved to; the
      // directory's own watch reports the move.
      if (!done.empty() && done.back() != "..") {
        // At the root of an absolute path neither branch applies, so ".." stays there.
        done.pop_back();
      } else if (!absolute) {
        done.push_back(part);
      }
      continue;
    }
    std::string target;
    int error = Files().ReadLink(Child(dir, part), &target);
    if (error == 0) {
      if (++links > kMaxLinkHops) return ELOOP;
      // With a linking to /x/y, "a/b" restarts at the root with x, y, b pending. A relative target
      // continues from the link's own directory, as the link's name never entered done.
      if (!target.empty() && target[0] == '/') {
        absolute = true;
        done.clear();
      }
      std::deque<std::string> target_parts = HostPathComponents(target);
      pending.insert(pending.begin(), target_parts.begin(), target_parts.end());
      continue;
    }
    if (error == EINVAL) {  // an entry that is no link
      done.push_back(std::move(part));
      continue;
    }
    // An empty queue means the last component is missing, which may also be the end of a link's
    // target.
    if (error == ENOENT && pending.empty()) return 0;
    return error;
  }
  return 0;
}

}  // namespace platform
