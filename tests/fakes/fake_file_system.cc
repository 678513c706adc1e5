/*
 * Keeps a whole disk in memory for tests, as a sorted map from canonical absolute paths to shared
 * nodes. Calls by path go through Resolve, which follows links as a kernel would; handles then
 * hold the node itself, so a rename or removal does not disturb what is open. Most operations
 * first pass through Enter, which counts them and hands out the errors a test has ordered. A
 * second map records which names and contents have been synced, and AfterPowerCut answers from
 * that one instead of the live tree. Failures come back as errno values, with 0 for success.
 */
#include "fakes/fake_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "platform/host.h"

namespace fakes {
namespace {

// The components of a path, "/" separated, empty ones dropped.
std::deque<std::string> HostPathComponents(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  // The bound includes path.size() so that an empty rest is still handled: for "a/" the second
  // pass starts at 2, finds no slash, drops the empty part and ends the loop.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The reverse of HostPathComponents: {"a", "b"} gives "/a/b". No parts means the root, the one
// canonical path that ends in a slash.
std::string JoinPath(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path;
}

// Lexical normalisation of an absolute path, for setting up the disk.
std::string Normalize(const std::string& absolute) {
  std::vector<std::string> done;
  for (const std::string& part : HostPathComponents(absolute)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!done.empty()) done.pop_back();
      continue;
    }
    done.push_back(part);
  }
  return JoinPath(done);
}

}  // namespace

// The root has to be entered by hand, because MakeParents starts below it. The current directory
// must exist too, or relative paths would not resolve.
FakeFileSystem::FakeFileSystem() {
  nodes_["/"] = MakeNode(Kind::kDirectory);
  AddDirectory(current_directory);
}

// Gives the node a fresh inode number but no name: it joins the tree when the caller stores it in
// nodes_.
std::shared_ptr<FakeFileSystem::Node> FakeFileSystem::MakeNode(Kind kind) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->inode = next_inode_++;
  Touch(node.get());
  return node;
}

// An empty path becomes the current directory plus a slash. Resolve turns empty paths away before
// it gets here; the Add functions take them as the current directory.
std::string FakeFileSystem::Absolute(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  return current_directory + "/" + path;
}

// Works on canonical paths: "/a/b" gives "/a" and "/a" gives "/". The root is its own parent,
// which SyncDirectory has to allow for.
std::string FakeFileSystem::Parent(const std::string& canonical) {
  std::size_t slash = canonical.rfind('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return canonical.substr(0, slash);
}

std::shared_ptr<FakeFileSystem::Node> FakeFileSystem::Find(const std::string& canonical) const {
  auto it = nodes_.find(canonical);
  return it == nodes_.end() ? nullptr : it->second;
}

// Creates each directory above the last component that does not exist yet. Something else in its
// place, a link included, is reported as a test failure and left as it is.
void FakeFileSystem::MakeParents(const std::string& canonical) {
  std::vector<std::string> done;
  std::deque<std::string> parts = HostPathComponents(canonical);
  if (!parts.empty()) parts.pop_back();
  for (const std::string& part : parts) {
    done.push_back(part);
    std::string here = JoinPath(done);
    auto node = Find(here);
    if (node == nullptr) {
      nodes_[here] = MakeNode(Kind::kDirectory);
    } else if (node->kind != Kind::kDirectory) {
      ADD_FAILURE() << "FakeFileSystem: " << here << " is in the way of " << canonical;
    }
  }
}

// Puts a file on the disk as if it had been there for long: contents and name both count as
// synced, so it survives a power cut. An earlier file of that name is replaced by a new node, not
// rewritten, so open handles and hard links keep the old one.
void FakeFileSystem::AddFile(const std::string& path, std::string contents) {
  std::string canonical = Normalize(Absolute(path));
  MakeParents(canonical);
  auto node = MakeNode(Kind::kFile);
  node->contents = std::move(contents);
  node->synced = true;
  node->synced_contents = node->contents;
  nodes_[canonical] = node;
  synced_nodes_[canonical] = node;
}

void FakeFileSystem::AddDirectory(const std::string& path) {
  std::string canonical = Normalize(Absolute(path));
  MakeParents(canonical);
  auto node = Find(canonical);
  // An existing directory keeps its node, and with it its mode, owner and flags. Anything else of
  // that name is replaced.
  if (node != nullptr && node->kind == Kind::kDirectory) return;
  nodes_[canonical] = MakeNode(Kind::kDirectory);
}

void FakeFileSystem::AddDevice(const std::string& path) {
  std::string canonical = Normalize(Absolute(path));
  MakeParents(canonical);
  nodes_[canonical] = MakeNode(Kind::kDevice);
}

// The target is kept as text in contents and is not checked, so a link may dangle or form a loop.
void FakeFileSystem::AddSymlink(const std::string& path, const std::string& target) {
  std::string canonical = Normalize(Absolute(path));
  MakeParents(canonical);
  auto node = MakeNode(Kind::kSymlink);
  node->contents = target;
  nodes_[canonical] = node;
}

// Both names share one node, so a write, mode or owner set through one shows under the other. The
// last component is not followed: a hard link to a symlink names the symlink itself.
void FakeFileSystem::AddHardLink(const std::string& path, const std::string& existing) {
  std::string target;
  ASSERT_EQ(Resolve(existing, false, &target), 0) << existing;
  std::string canonical = Normalize(Absolute(path));
  MakeParents(canonical);
  nodes_[canonical] = Find(target);
}

// On a directory the flag makes CheckParentWritable refuse new, renamed and removed entries
// directly inside it; on a file it makes Create refuse to truncate. Handles that are already open
// can still write.
void FakeFileSystem::SetReadOnly(const std::string& path) {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0) {
    ADD_FAILURE() << "FakeFileSystem::SetReadOnly: no " << path;
    return;
  }
  Find(canonical)->read_only = true;
}

void FakeFileSystem::SetMtimeNs(const std::string& path, std::int64_t mtime_ns) {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0) {
    ADD_FAILURE() << "FakeFileSystem::SetMtimeNs: no " << path;
    return;
  }
  Find(canonical)->mtime_ns = mtime_ns;
}

// A link at the end is not followed, so a dangling link exists.
bool FakeFileSystem::Exists(const std::string& path) const {
  std::string canonical;
  return Resolve(path, false, &canonical) == 0;
}

// Gives the live contents, with writes that have not been synced; AfterPowerCut tells what has
// been.
std::string FakeFileSystem::Contents(const std::string& path) const {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0 || Find(canonical)->kind != Kind::kFile) {
    ADD_FAILURE() << "FakeFileSystem::Contents: no regular file " << path;
    return "";
  }
  return Find(canonical)->contents;
}

std::uint32_t FakeFileSystem::Mode(const std::string& path) const {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0) {
    ADD_FAILURE() << "FakeFileSystem::Mode: no " << path;
    return 0;
  }
  return Find(canonical)->mode;
}

void FakeFileSystem::SetFileMode(const std::string& path, std::uint32_t mode) {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0) {
    ADD_FAILURE() << "FakeFileSystem::SetFileMode: no " << path;
    return;
  }
  // The mask keeps the nine permission bits and the three special bits above them.
  Find(canonical)->mode = mode & 07777;
}

std::pair<std::uint32_t, std::uint32_t> FakeFileSystem::Owner(const std::string& path) const {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0) {
    ADD_FAILURE() << "FakeFileSystem::Owner: no " << path;
    return {0, 0};
  }
  return {Find(canonical)->owner, Find(canonical)->group};
}

void FakeFileSystem::SetFileOwner(const std::string& path, std::uint32_t owner,
                                  std::uint32_t group) {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0) {
    ADD_FAILURE() << "FakeFileSystem::SetFileOwner: no " << path;
    return;
  }
  Find(canonical)->owner = owner;
  Find(canonical)->group = group;
}

std::int64_t FakeFileSystem::MtimeNs(const std::string& path) const {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0) {
    ADD_FAILURE() << "FakeFileSystem::MtimeNs: no " << path;
    return 0;
  }
  return Find(canonical)->mtime_ns;
}

std::vector<std::string> FakeFileSystem::AllPaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, node] : nodes_) {
    if (path != "/") paths.push_back(path);
  }
  return paths;  // a std::map keeps them sorted
}

// Counts from now, not from the start of the test: nth 1 is the next call of that operation. Each
// injection fails one call and is then used up.
void FakeFileSystem::FailNth(Op op, int nth, int error) {
  if (nth < 1 || error == 0) {
    ADD_FAILURE() << "FakeFileSystem::FailNth: nth must be 1 or more and error not 0";
    return;
  }
  injections_.push_back({op, nth, error});
}

// The limit belongs to the node, so it holds for handles already open, for other hard links and
// for mappings. It stays in force, unlike an injection from FailNth.
void FakeFileSystem::FailReadsFrom(const std::string& path, std::uint64_t offset, int error) {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0 || Find(canonical)->kind != Kind::kFile || error == 0) {
    ADD_FAILURE() << "FakeFileSystem::FailReadsFrom: no regular file " << path << " or no error";
    return;
  }
  Find(canonical)->fail_reads_from = offset;
  Find(canonical)->fail_reads_error = error;
}

// Calls that failed count too, since Enter counts before it looks for an injected error.
int FakeFileSystem::Calls(Op op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

// For operations that a pending stop request interrupts. An injected error is taken first, so it
// is reported even while a stop is pending.
int FakeFileSystem::EnterStoppable(Op op) {
  if (int error = Enter(op)) return error;
  return platform::StopRequested() ? EINTR : 0;
}

// For operations that need a free handle. The limit is tested before the path is looked at, so a
// full table gives EMFILE even for a name that does not exist.
int FakeFileSystem::EnterOpen(Op op) {
  if (int error = EnterStoppable(op)) return error;
  if (OpenHandles() < max_open) return 0;
  ++refused_for_room;
  return EMFILE;
}

// The common gate of the operations. It runs the test's hook, counts the call, and gives the
// injected error that is due, or 0.
int FakeFileSystem::Enter(Op op) {
  // The hook comes first, so what it changes on the disk, or orders through FailNth, already
  // applies to this very call.
  if (before_call) before_call(op);
  ++calls_[op];
  for (Injection& injection : injections_) {
    if (injection.op == op) --injection.remaining;
  }
  for (auto it = injections_.begin(); it != injections_.end(); ++it) {
    // At most one error is given per call. Two injections with nth 1 both reach 0 on the first
    // call; the second is left over, drops to -1 on the next call and is given then, hence <= 0
    // and not == 0.
    if (it->op == op && it->remaining <= 0) {
      int error = it->error;
      injections_.erase(it);
      return error;
    }
  }
  return 0;
}

// Walks the path part by part, moving parts from pending to done. With "/a/link" pointing to
// "../b", the path "/a/link/x" takes the link off again, puts "..", "b" in front of "x", and ends
// as "/b/x". On ENOENT, canonical is filled in if just the last part is lacking, which tells
// Create and Rename that the name could be made; on other errors it is empty.
int FakeFileSystem::Resolve(const std::string& path, bool follow_last,
                            std::string* canonical) const {
  canonical->clear();
  if (path.empty()) return ENOENT;
  std::string absolute = Absolute(path);
  // A slash at the end asks for a directory: it makes a final link be followed and a final file
  // fail with ENOTDIR.
  bool wants_directory = absolute.size() > 1 && absolute.back() == '/';
  std::deque<std::string> pending = HostPathComponents(absolute);
  std::vector<std::string> done;
  int links = 0;
  while (!pending.empty()) {
    std::string part = pending.front();
    pending.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      // done holds the path with its links already replaced, so this goes up from where a link
      // led, not from where the link stands.
      if (!done.empty()) done.pop_back();
      continue;
    }
    // Worked out anew for each part, as following a link can put more parts in front. A "." or
    // ".." still to come also counts, so "file/." fails with ENOTDIR.
    bool last = pending.empty();
    done.push_back(part);
    std::string here = JoinPath(done);
    auto node = Find(here);
    if (node == nullptr) {
      // After a followed dangling link this is the path the link points to, so creating through
      // the link makes its target.
      if (last) *canonical = here;
      return ENOENT;
    }
    if (node->kind == Kind::kSymlink && (!last || follow_last || wants_directory)) {
      // Without the limit, two links that point at each other would keep this loop running for
      // ever.
      if (++links > platform::kMaxLinkHops) return ELOOP;
      // The link's own name goes, because a relative target starts from the directory that holds
      // the link. An absolute one starts again from the root.
      done.pop_back();
      const std::string& target = node->contents;
      if (!target.empty() && target[0] == '/') done.clear();
      std::deque<std::string> target_parts = HostPathComponents(target);
      pending.insert(pending.begin(), target_parts.begin(), target_parts.end());
      continue;
    }
    if ((!last || wants_directory) && node->kind != Kind::kDirectory) return ENOTDIR;
  }
  *canonical = JoinPath(done);
  return 0;
}

// Looks at the directory that directly holds the entry, not at those further up.
int FakeFileSystem::CheckParentWritable(const std::string& canonical) const {
  auto parent = Find(Parent(canonical));
  if (parent != nullptr && parent->read_only) return EACCES;
  return 0;
}

// Tells a node as Stat and its relatives report it. Size is filled in for regular files alone, and
// all nodes share one device number, so the inode is what tells two files apart.
platform::FileInfo FakeFileSystem::InfoOf(const Node& node) const {
  platform::FileInfo info;
  switch (node.kind) {
    case Kind::kFile:
      info.kind = platform::FileKind::kRegular;
      info.size = node.contents.size();
      break;
    case Kind::kDirectory:
      info.kind = platform::FileKind::kDirectory;
      break;
    case Kind::kSymlink:
      info.kind = platform::FileKind::kSymlink;
      break;
    default:
      info.kind = platform::FileKind::kOther;
      break;
  }
  info.mtime_ns = node.mtime_ns;
  info.device = 1;
  info.inode = node.inode;
  // The read-only flag takes the write bits away without changing the stored mode: 0644 is
  // reported as 0444, which then makes info.read_only true for a file.
  info.mode = node.read_only ? node.mode & ~0222u : node.mode;
  // As the hosts tell it: no write permission for anyone (a file made
  // under umask 222 too).
  info.read_only = node.kind == Kind::kFile ? (info.mode & 0222u) == 0 : node.read_only;
  info.owner = node.owner;
  info.group = node.group;
  return info;
}

// Gives nullptr for a number that was not handed out or has been closed; callers turn that into
// EBADF. Do not keep the pointer across a Close.
FakeFileSystem::OpenFile* FakeFileSystem::HandleOf(platform::FileHandle handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

int FakeFileSystem::Stat(const std::string& path, platform::FileInfo* info) {
  if (int error = Enter(Op::kStat)) return error;
  std::string canonical;
  if (int error = Resolve(path, true, &canonical)) return error;
  *info = InfoOf(*Find(canonical));
  return 0;
}

// The last component is not followed, or the link itself could not be read. Anything but a link
// gives EINVAL.
int FakeFileSystem::ReadLink(const std::string& path, std::string* target) {
  if (int error = Enter(Op::kReadLink)) return error;
  std::string canonical;
  if (int error = Resolve(path, false, &canonical)) return error;
  auto node = Find(canonical);
  if (node->kind != Kind::kSymlink) return EINVAL;
  *target = node->contents;
  return 0;
}

// Visits the direct entries in the order of the map, without "." and "..". It needs room for a
// handle while it starts, though it registers none.
int FakeFileSystem::ScanDirectory(const std::string& dir,
                                  platform::FunctionRef<bool(std::string_view)> visit) {
  if (int error = EnterOpen(Op::kScanDirectory)) return error;
  std::string canonical;
  if (int error = Resolve(dir, true, &canonical)) return error;
  std::shared_ptr<Node> node = Find(canonical);
  if (node->kind != Kind::kDirectory) return ENOTDIR;
  if (node->unreadable) return EACCES;  // searchable, but not to be listed
  // The slash at the end keeps "/ab" out of a scan of "/a". For the root the prefix is "/" itself,
  // and upper_bound then steps past the root's own entry.
  const std::string prefix = canonical == "/" ? "/" : canonical + "/";
  // Entries are visited one at a time, like readdir, so that a visitor that
  // looks at each one (a stat) sees the disk as it is.
  std::string after = prefix;
  for (;;) {
    // Searched afresh on each round, because the visitor may add or remove entries and an iterator
    // kept from before could be invalid.
    auto it = nodes_.upper_bound(after);
    // Skips what lies deeper: in a scan of "/a", "/a/b" is an entry but "/a/b/c" has another slash
    // after the prefix.
    while (it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0 &&
           it->first.find('/', prefix.size()) != std::string::npos) {
      ++it;
    }
    if (it == nodes_.end() || it->first.compare(0, prefix.size(), prefix) != 0) return 0;
    // The name is copied before the visit, so the view given to the visitor stays valid even if it
    // removes that entry.
    after = it->first;
    // Entered once per entry found, so an injection with nth 3 fails the scan after two entries
    // have been visited.
    if (int error = Enter(Op::kScanEntry)) return error;
    // A visitor that returns false ends the scan early, and that counts as success.
    if (!visit(std::string_view(after).substr(prefix.size()))) return 0;
  }
}

int FakeFileSystem::OpenRead(const std::string& path, platform::FileHandle* handle) {
  if (int error = EnterOpen(Op::kOpenRead)) return error;
  std::string canonical;
  if (int error = Resolve(path, true, &canonical)) return error;
  const std::shared_ptr<Node> node = Find(canonical);
  if (node->unreadable) return EACCES;
  // As the hosts: only an ordinary file opens for reading.
  if (node->kind == Kind::kDirectory) return EISDIR;
  if (node->kind == Kind::kDevice) return EACCES;
  *handle = next_handle_++;
  handles_[*handle] = OpenFile{Find(canonical), 0, false};
  return 0;
}

// Opens a file for writing, making it if needed. It does not pass through Enter itself; callers
// that want to be counted or limited do that first.
int FakeFileSystem::Create(const std::string& path, bool exclusive, platform::FileHandle* handle) {
  std::string canonical;
  // O_EXCL does not follow a link at the end: any entry there is in the way.
  int error = Resolve(path, !exclusive, &canonical);
  std::shared_ptr<Node> node;
  if (error == 0) {
    if (exclusive) return EEXIST;
    node = Find(canonical);
    if (node->kind == Kind::kDirectory) return EISDIR;
    if (node->read_only) return EACCES;
    if (node->kind == Kind::kFile) {
      // Truncates the node in place, so its other names and handles see it empty too. The synced
      // contents stay, and a power cut now would bring them back.
      node->contents.clear();
      Touch(node.get());
    }
  } else if (error == ENOENT && !canonical.empty()) {
    // Measures the last component in bytes: for "/a/new" that is 6 - 2 - 1 = 3.
    if (canonical.size() - canonical.rfind('/') - 1 > kMaxNameBytes) return ENAMETOOLONG;
    if (int parent_error = CheckParentWritable(canonical)) return parent_error;
    // The limit is on names of regular files, so a file with two hard links counts twice.
    // Directories, links and devices are free.
    const auto files = std::count_if(nodes_.begin(), nodes_.end(), [](const auto& entry) {
      return entry.second->kind == Kind::kFile;
    });
    if (static_cast<std::size_t>(files) >= max_files) {
      ++refused_for_room;
      return ENOSPC;
    }
    node = MakeNode(Kind::kFile);
    nodes_[canonical] = node;
  } else {
    // This includes ENOENT with an empty canonical path: a directory on the way does not exist, so
    // there is nowhere to put the file.
    return error;
  }
  *handle = next_handle_++;
  handles_[*handle] = OpenFile{node, 0, true};
  return 0;
}

int FakeFileSystem::CreateTruncate(const std::string& path, platform::FileHandle* handle) {
  return Create(path, false, handle);
}

int FakeFileSystem::CreateExclusive(const std::string& path, platform::FileHandle* handle) {
  return Create(path, true, handle);
}

// Finds where the held directory is now by looking for its node, so a handle still leads to the
// right place after the directory was renamed. If no name leads to the node any more, the answer
// is ENOENT.
int FakeFileSystem::EntryPath(platform::DirectoryHandle dir, const std::string& name,
                              std::string* path) const {
  auto held = directories_.find(dir);
  if (held == directories_.end()) return EBADF;
  for (const auto& [where, node] : nodes_) {
    if (node != held->second) continue;
    if (name == ".") {
      *path = where;
    } else {
      *path = where == "/" ? "/" + name : where + "/" + name;
    }
    return 0;
  }
  return ENOENT;
}

// A link of that name is given as the link itself, which StatEntry and ReadLinkEntry depend on.
int FakeFileSystem::EntryNode(platform::DirectoryHandle dir, const std::string& name,
                              std::shared_ptr<Node>* node) const {
  std::string path;
  if (int error = EntryPath(dir, name, &path)) return error;
  std::string canonical;
  if (int error = Resolve(path, false, &canonical)) return error;
  *node = Find(canonical);
  return 0;
}

int FakeFileSystem::OpenDirectory(const std::string& path, platform::DirectoryHandle* dir) {
  if (int error = EnterOpen(Op::kOpenDirectory)) return error;
  std::string canonical;
  // An empty path means the current directory here, whereas Resolve by itself would answer ENOENT.
  if (int error = Resolve(path.empty() ? "." : path, true, &canonical)) return error;
  std::shared_ptr<Node> node = Find(canonical);
  if (node->kind != Kind::kDirectory) return ENOTDIR;
  *dir = next_handle_++;
  directories_[*dir] = node;
  return 0;
}

int FakeFileSystem::CloseDirectory(platform::DirectoryHandle dir) {
  int error = Enter(Op::kCloseDirectory);
  // The erase stands first in the condition so that it runs even when an error was injected: the
  // handle is released either way.
  if (directories_.erase(dir) == 0 && error == 0) return EBADF;
  return error;
}

int FakeFileSystem::StatEntry(platform::DirectoryHandle dir, const std::string& name,
                              platform::FileInfo* info) {
  if (int error = Enter(Op::kStatEntry)) return error;
  std::shared_ptr<Node> node;
  if (int error = EntryNode(dir, name, &node)) return error;
  *info = InfoOf(*node);
  return 0;
}

int FakeFileSystem::ReadLinkEntry(platform::DirectoryHandle dir, const std::string& name,
                                  std::string* target) {
  if (int error = Enter(Op::kReadLinkEntry)) return error;
  std::shared_ptr<Node> node;
  if (int error = EntryNode(dir, name, &node)) return error;
  if (node->kind != Kind::kSymlink) return EINVAL;
  *target = node->contents;
  return 0;
}

int FakeFileSystem::CreateEntry(platform::DirectoryHandle dir, const std::string& name,
                                std::uint32_t mode, platform::FileHandle* handle) {
  if (int error = EnterOpen(Op::kCreateEntry)) return error;
  std::string path;
  if (int error = EntryPath(dir, name, &path)) return error;
  if (int error = Create(path, true, handle)) return error;
  Node& made = *handles_[*handle].node;
  // Create leaves the mode of a new node alone, so it is set here: 0666 under umask 022 gives
  // 0644.
  made.mode = mode & 0777 & ~umask;
  made.owner = process_owner;
  made.group = process_owner;
  return 0;
}

// Opens an entry that is already there without changing it. Directories, links and regular files
// are each refused with their own error, which leaves devices.
int FakeFileSystem::OpenEntryForWriting(platform::DirectoryHandle dir, const std::string& name,
                                        platform::FileHandle* handle) {
  if (int error = EnterOpen(Op::kOpenEntryForWriting)) return error;
  std::shared_ptr<Node> node;
  if (int error = EntryNode(dir, name, &node)) return error;
  if (node->kind == Kind::kDirectory) return EISDIR;
  if (node->kind == Kind::kSymlink) return ELOOP;
  if (node->kind == Kind::kFile) return EEXIST;
  *handle = next_handle_++;
  handles_[*handle] = OpenFile{node, 0, true};
  return 0;
}

// Both names are taken in the same directory. Rename does the work and adds no count of its own.
int FakeFileSystem::RenameEntry(platform::DirectoryHandle dir, const std::string& from,
                                const std::string& to) {
  if (int error = Enter(Op::kRenameEntry)) return error;
  std::string from_path;
  std::string to_path;
  if (int error = EntryPath(dir, from, &from_path)) return error;
  if (int error = EntryPath(dir, to, &to_path)) return error;
  return Rename(from_path, to_path);
}

int FakeFileSystem::RemoveEntry(platform::DirectoryHandle dir, const std::string& name) {
  if (int error = Enter(Op::kRemoveEntry)) return error;
  std::string path;
  if (int error = EntryPath(dir, name, &path)) return error;
  return Remove(path);
}

int FakeFileSystem::Read(platform::FileHandle handle, void* buffer, std::size_t n,
                         std::size_t* got) {
  *got = 0;
  if (int error = EnterStoppable(Op::kRead)) return error;
  OpenFile* file = HandleOf(handle);
  // Handles are for reading or for writing, not both, so one from a Create call cannot be read.
  if (file == nullptr || file->writable) return EBADF;
  if (file->node->kind == Kind::kDirectory) return EISDIR;
  if (file->node->kind != Kind::kFile) return 0;
  // Fails when the requested range crosses the limit, even if its first bytes lie before it. With
  // a limit of 100 and position 96, asking for 4 bytes works and asking for 8 fails, whatever the
  // file's length.
  if (n > 0 && file->position + n > file->node->fail_reads_from)
    return file->node->fail_reads_error;
  const std::string& contents = file->node->contents;
  // The end of the file is success with nothing read. The position can also lie beyond the end, if
  // the file was truncated after it was opened.
  if (file->position >= contents.size()) return 0;
  std::size_t count = std::min<std::size_t>(n, contents.size() - file->position);
  std::memcpy(buffer, contents.data() + file->position, count);
  file->position += count;
  *got = count;
  return 0;
}

// Reads like Read but from the given offset, and leaves the handle's position where it was.
int FakeFileSystem::ReadAt(platform::FileHandle handle, std::uint64_t offset, void* buffer,
                           std::size_t n, std::size_t* got) {
  *got = 0;
  if (int error = EnterStoppable(Op::kReadAt)) return error;
  OpenFile* file = HandleOf(handle);
  if (file == nullptr || file->writable) return EBADF;
  if (file->node->kind == Kind::kDirectory) return EISDIR;
  if (file->node->kind != Kind::kFile) return 0;
  if (n > 0 && offset + n > file->node->fail_reads_from) return file->node->fail_reads_error;
  const std::string& contents = file->node->contents;
  if (offset >= contents.size()) return 0;
  std::size_t count = std::min<std::size_t>(n, contents.size() - offset);
  std::memcpy(buffer, contents.data() + offset, count);
  *got = count;
  return 0;
}

// Stands in for a memory mapping with a copy of the bytes. Later writes to the file do not show in
// the copy; MapIntact is what looks at the file again. The mapping holds the node, so it outlives
// the handle.
int FakeFileSystem::MapRead(platform::FileHandle handle, std::uint64_t offset, std::size_t length,
                            const std::uint8_t** bytes,
                            const volatile std::sig_atomic_t** suspect) {
  *bytes = nullptr;
  // The file can change under the copy at any time: always suspect, so that
  // every record is asked about (MapIntact).
  static const volatile std::sig_atomic_t always = 1;
  *suspect = &always;
  if (int error = Enter(Op::kMapRead)) return error;
  if (map_unavailable) return ENODEV;
  OpenFile* file = HandleOf(handle);
  if (file == nullptr || file->writable) return EBADF;
  if (file->node->kind != Kind::kFile) return ENODEV;
  if (length == 0) return EINVAL;
  // Bytes past the end of the file stay zero: a map of 4 bytes at offset 8 of a 10-byte file gets
  // 2 bytes and 2 zeros.
  Mapping mapping{file->node, offset, std::vector<std::uint8_t>(length, 0)};
  const std::string& contents = file->node->contents;
  if (offset < contents.size()) {
    std::memcpy(mapping.bytes.data(), contents.data() + offset,
                std::min<std::size_t>(length, contents.size() - offset));
  }
  *bytes = mapping.bytes.data();
  // Moving the vector keeps its buffer, so the address given to the caller stays valid and serves
  // as the key for Unmap.
  mappings_[*bytes] = std::move(mapping);
  return 0;
}

// Tells whether the file could still supply these bytes: it must reach to their end, and no read
// failure may start before it. Changed contents are not noticed. The range must lie within one
// mapping.
bool FakeFileSystem::MapIntact(const std::uint8_t* bytes, std::size_t length) {
  for (const auto& [start, mapping] : mappings_) {
    if (bytes < start || bytes + length > start + mapping.bytes.size()) continue;
    // The end of the range as a file offset: 20 bytes that start 10 into a mapping of offset 4096
    // end at 4126.
    const std::uint64_t end = mapping.offset + static_cast<std::uint64_t>(bytes - start) + length;
    return mapping.node->contents.size() >= end && mapping.node->fail_reads_from >= end;
  }
  ADD_FAILURE() << "FakeFileSystem::MapIntact: no mapping holds those bytes";
  return false;
}

// Takes a whole mapping back, with the same start and length as MapRead was given; part of one is
// a test failure.
void FakeFileSystem::Unmap(const std::uint8_t* bytes, std::size_t length) {
  auto it = mappings_.find(bytes);
  if (it == mappings_.end() || it->second.bytes.size() != length) {
    ADD_FAILURE() << "FakeFileSystem::Unmap: no mapping of " << length << " bytes there";
    return;
  }
  mappings_.erase(it);
}

int FakeFileSystem::Write(platform::FileHandle handle, const void* buffer, std::size_t n,
                          std::size_t* put) {
  *put = 0;
  if (int error = EnterStoppable(Op::kWrite)) return error;
  OpenFile* file = HandleOf(handle);
  if (file == nullptr || !file->writable) return EBADF;
  // A device accepts everything and stores nothing. It comes before the disk_full test, so writing
  // to one works on a full disk.
  if (file->node->kind == Kind::kDevice) {
    *put = n;
    return 0;
  }
  if (n == 0) return 0;
  if (disk_full) return ENOSPC;
  std::string& contents = file->node->contents;
  // Grows the file when needed. If it was truncated through another handle while this one stood at
  // 10, a write of 5 makes it 15 long, with zeros in the first 10.
  if (contents.size() < file->position + n) contents.resize(file->position + n);
  std::memcpy(contents.data() + file->position, buffer, n);
  file->position += n;
  Touch(file->node.get());
  *put = n;
  return 0;
}

int FakeFileSystem::StatHandle(platform::FileHandle handle, platform::FileInfo* info) {
  if (int error = Enter(Op::kStatHandle)) return error;
  OpenFile* file = HandleOf(handle);
  if (file == nullptr) return EBADF;
  *info = InfoOf(*file->node);
  return 0;
}

// Changes the stored mode but not the read-only flag, so a flagged node is still reported without
// write bits.
int FakeFileSystem::SetMode(platform::FileHandle handle, std::uint32_t mode) {
  if (int error = Enter(Op::kSetMode)) return error;
  OpenFile* file = HandleOf(handle);
  if (file == nullptr) return EBADF;
  file->node->mode = mode & 07777;
  return 0;
}

// Takes a snapshot of the contents as they are now; later writes are lost in a power cut until the
// next call. The name of a new file is a separate matter, which needs SyncDirectory.
int FakeFileSystem::Sync(platform::FileHandle handle) {
  if (int error = Enter(Op::kSync)) return error;
  OpenFile* file = HandleOf(handle);
  if (file == nullptr) return EBADF;
  file->node->synced = true;
  file->node->synced_contents = file->node->contents;
  return 0;
}

void FakeFileSystem::StartWriteback(platform::FileHandle) { Enter(Op::kStartWriteback); }

int FakeFileSystem::SyncDirectory(platform::DirectoryHandle dir) {
  if (int error = Enter(Op::kSyncDirectory)) return error;
  std::string path;
  // A directory that no longer has a name has nothing to record, so that is success; an unknown
  // handle is still an error.
  if (int error = EntryPath(dir, ".", &path)) return error == ENOENT ? 0 : error;
  const auto in_directory = [&path](const std::string& entry) {
    // The root is its own parent, so without the first test it would count as one of its own
    // entries.
    return entry != path && Parent(entry) == path;
  };
  // Old entries go before the present ones are copied, so removals and renames become lasting as
  // well as new names. Entries in deeper directories keep their state.
  std::erase_if(synced_nodes_, [&](const auto& entry) { return in_directory(entry.first); });
  for (const auto& [entry, node] : nodes_) {
    if (in_directory(entry)) synced_nodes_[entry] = node;
  }
  return 0;
}

// Tells what a path would hold if the power failed now: "(none)" if the name was not synced,
// "(unsynced)" if the name was but the contents were not. A file renamed over another without
// SyncDirectory still shows the old contents. Links are not followed.
std::string FakeFileSystem::AfterPowerCut(const std::string& path) const {
  auto it = synced_nodes_.find(Normalize(Absolute(path)));
  if (it == synced_nodes_.end()) return "(none)";
  return it->second->synced ? it->second->synced_contents : "(unsynced)";
}

int FakeFileSystem::SetOwner(platform::FileHandle handle, std::uint32_t owner,
                             std::uint32_t group) {
  if (int error = Enter(Op::kSetOwner)) return error;
  OpenFile* file = HandleOf(handle);
  if (file == nullptr) return EBADF;
  // Owner 0 may give a file to anyone; others can name just themselves as owner. The group is not
  // checked.
  if (process_owner != 0 && owner != process_owner) return EPERM;
  file->node->owner = owner;
  file->node->group = group;
  return 0;
}

int FakeFileSystem::Close(platform::FileHandle handle) {
  int error = Enter(Op::kClose);
  auto it = handles_.find(handle);
  // An injected error is preferred to EBADF, as in CloseDirectory.
  if (it == handles_.end()) return error != 0 ? error : EBADF;
  // Like Linux, a close that reports an error has still released the handle.
  handles_.erase(it);
  return error;
}

// Moves an entry, and for a directory all that lies under it. The checks all come before the first
// change, so a failed rename leaves the tree as it was.
int FakeFileSystem::Rename(const std::string& from, const std::string& to) {
  std::string source;
  if (int error = Resolve(from, false, &source)) return error;
  std::string target;
  int target_error = Resolve(to, false, &target);
  // A target that does not exist is fine as long as its directory does, which the filled-in path
  // shows.
  if (target_error != 0 && !(target_error == ENOENT && !target.empty())) return target_error;
  if (source == "/" || target == "/") return EBUSY;
  if (int error = CheckParentWritable(source)) return error;
  if (int error = CheckParentWritable(target)) return error;
  if (source == target) return 0;
  auto moving = Find(source);
  bool moving_directory = moving->kind == Kind::kDirectory;
  // A directory cannot move into itself, as "/a" to "/a/b". The added slash lets "/a" to "/ab"
  // through.
  if (moving_directory && target.compare(0, source.size() + 1, source + "/") == 0) return EINVAL;
  if (target_error == 0) {
    auto replaced = Find(target);
    bool replaced_directory = replaced->kind == Kind::kDirectory;
    if (moving_directory && !replaced_directory) return ENOTDIR;
    if (!moving_directory && replaced_directory) return EISDIR;
    if (replaced_directory) {
      // The first key after the target's prefix tells whether it has children; a directory may be
      // replaced if it is empty.
      auto child = nodes_.upper_bound(target + "/");
      bool empty =
          child == nodes_.end() || child->first.compare(0, target.size() + 1, target + "/") != 0;
      if (!empty) return ENOTEMPTY;
    }
    nodes_.erase(target);
  }
  std::vector<std::pair<std::string, std::shared_ptr<Node>>> moved;
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    const std::string& path = it->first;
    if (path == source || path.compare(0, source.size() + 1, source + "/") == 0) {
      // Swaps the front of each path: with "/a" moved to "/b", "/a/x" becomes "/b/x". The nodes
      // stay the same, so open handles and held directories go along.
      moved.emplace_back(target + path.substr(source.size()), it->second);
      it = nodes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [path, node] : moved) nodes_[path] = node;
  return 0;
}

// Removes one name, and a link rather than its target. The directory's read-only flag decides, not
// the file's. The node lives on while a handle, another name or the synced map holds it.
int FakeFileSystem::Remove(const std::string& path) {
  std::string canonical;
  if (int error = Resolve(path, false, &canonical)) return error;
  if (Find(canonical)->kind == Kind::kDirectory) return EISDIR;
  if (int error = CheckParentWritable(canonical)) return error;
  nodes_.erase(canonical);
  return 0;
}

// Makes OpenRead and ScanDirectory answer EACCES. Resolve ignores the flag, so paths through such
// a directory still work, and so do handles opened before.
void FakeFileSystem::SetUnreadable(const std::string& path) {
  std::string canonical;
  if (Resolve(path, true, &canonical) != 0) {
    ADD_FAILURE() << "FakeFileSystem::SetUnreadable: no " << path;
    return;
  }
  Find(canonical)->unreadable = true;
}

}  // namespace fakes
