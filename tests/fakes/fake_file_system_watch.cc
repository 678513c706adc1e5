// The fake disk's change watches (see fake_file_system.h).
#include <gtest/gtest.h>

#include <cerrno>

#include "fakes/fake_file_system.h"

namespace fakes {

// Every path is resolved before a handle is issued, so a failure on one of them leaves *handle and
// watches_ as they were.
int FakeFileSystem::Watch(const std::vector<std::string>& paths, platform::WatchHandle* handle) {
  if (int error = Enter(Op::kWatch)) return error;
  if (watch_unavailable) return ENOSYS;
  WatchedEntries watched;
  for (const std::string& path : paths) {
    std::string canonical;
    // Like inotify_add_watch: the path must exist, links are followed.
    if (int error = Resolve(path, true, &canonical)) return error;
    // The watch holds the node, not its path. Sharing ownership keeps the node alive, so the
    // address MarkWatches compares can't be reused by a new node.
    watched.nodes.push_back(Find(canonical));
  }
  *handle = next_watch_++;
  watches_[*handle] = std::move(watched);
  return 0;
}

bool FakeFileSystem::Changed(platform::WatchHandle handle) {
  auto it = watches_.find(handle);
  // An unknown or already dropped handle counts as changed. Asking doesn't reset the flag.
  return it == watches_.end() || it->second.changed;
}

void FakeFileSystem::Unwatch(platform::WatchHandle handle) { watches_.erase(handle); }

void FakeFileSystem::MarkWatches(const Node* node) {
  if (node == nullptr) return;
  for (auto& [handle, watched] : watches_) {
    for (const std::shared_ptr<Node>& held : watched.nodes) {
      if (held.get() == node) watched.changed = true;
    }
  }
}

void FakeFileSystem::NoteEntryChange(const std::string& canonical) {
  if (canonical == "/") return;
  MarkWatches(Find(canonical).get());
  MarkWatches(Find(Parent(canonical)).get());
}

void FakeFileSystem::NoteNodeChange(const Node* node) {
  MarkWatches(node);
  // One node can stand under several paths, and the parent of each is marked: a node at /a/x and
  // /b/y marks watches on /a and /b.
  for (const auto& [path, entry] : nodes_) {
    if (entry.get() == node && path != "/") MarkWatches(Find(Parent(path)).get());
  }
}

// Links are followed, so the flag lands on the target. A path that doesn't resolve fails the test
// and changes nothing.
void FakeFileSystem::SetUnreadable(const std::string& path) {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0) {
    ADD_FAILURE() << "FakeFileSystem::SetUnreadable: no " << path;
    return;
  }
  Find(canonical)->unreadable = true;
  NoteNodeChange(Find(canonical).get());
}

}  // namespace fakes
