// An in-memory disk for tests: a tree of directories, regular files,
// devices and symbolic links under "/", with Linux semantics where the
// program can tell the difference (case-sensitive names, ENOENT/ENOTDIR,
// O_EXCL, rename replacing its target, open handles surviving removal).
//
// Any operation can be made to fail on purpose: FailNth(Op::kWrite, 2, EIO)
// makes the second Write from now on return EIO without doing anything.
// Every call is counted per operation (Calls), failed ones included.
// Once the host's process was asked to stop (FakeProcess::break_requested),
// opens, scans, reads and writes fail with EINTR, as on the real hosts.
//
// Relative paths and "." resolve against current_directory. The root and
// current_directory ("/home/sysop" unless changed) exist from the start.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace fakes {

class FakeFileSystem : public platform::FileSystem {
 public:
  enum class Op {
    kStat,
    kReadLink,
    kScanDirectory,
    kScanEntry,  // each entry a scan reaches, so a failure can strike mid-listing
    kOpenRead,
    kOpenDirectory,
    kCloseDirectory,
    kStatEntry,
    kReadLinkEntry,
    kCreateEntry,
    kOpenEntryForWriting,
    kRead,
    kReadAt,
    kWrite,
    kStatHandle,
    kSetMode,
    kSetOwner,
    kSync,
    kStartWriteback,
    kClose,
    kRenameEntry,
    kRemoveEntry,
    kSyncDirectory,
    kMapRead,
  };

  FakeFileSystem();

  // The longest name a new entry may have, as on Linux (NAME_MAX).
  static constexpr std::size_t kMaxNameBytes = 255;

  // --- Setting up the disk (parents are created as needed) ---
  // Creates or replaces a regular file.
  void AddFile(const std::string& path, std::string contents);
  void AddDirectory(const std::string& path);
  // A character device: opening it for reading is refused, writes are
  // accepted and discarded (like /dev/null).
  void AddDevice(const std::string& path);
  void AddSymlink(const std::string& path, const std::string& target);
  // A second name for an existing entry (the same node, as link(2) makes).
  void AddHardLink(const std::string& path, const std::string& existing);
  // A read-only file opens for reading but not for writing (EACCES); in a
  // read-only directory nothing can be created, renamed or removed.
  void SetReadOnly(const std::string& path);
  void SetMtimeNs(const std::string& path, std::int64_t mtime_ns);
  // Permission to read taken away: OpenRead of a file fails with EACCES, a
  // directory may still be searched but ScanDirectory fails with EACCES.
  void SetUnreadable(const std::string& path);

  // --- Looking at the disk ---
  // True when the entry exists (a symbolic link itself counts, even dangling).
  bool Exists(const std::string& path) const;
  // The contents of a regular file (links followed); a test failure when
  // there is no such file.
  std::string Contents(const std::string& path) const;
  std::int64_t MtimeNs(const std::string& path) const;
  // The permission bits Stat reports (0644 unless SetMode or SetFileMode).
  std::uint32_t Mode(const std::string& path) const;
  void SetFileMode(const std::string& path, std::uint32_t mode);
  // The owner and group Stat reports (0 and 0 unless SetOwner or SetFileOwner).
  std::pair<std::uint32_t, std::uint32_t> Owner(const std::string& path) const;
  void SetFileOwner(const std::string& path, std::uint32_t owner, std::uint32_t group);
  // Every entry on the disk except "/", as absolute paths, sorted.
  std::vector<std::string> AllPaths() const;
  // What a power cut would leave at path now: the bytes of the file last
  // synced there, as the directory was last synced (a file added by a test
  // counts as synced, its directory too), "(none)" for no entry and
  // "(unsynced)" for a file whose bytes were never synced.
  std::string AfterPowerCut(const std::string& path) const;
  // How many handles are open now (to check that nothing is left open),
  // held directories included.
  int OpenHandles() const { return static_cast<int>(handles_.size() + directories_.size()); }
  // How many mappings are live now.
  int LiveMappings() const { return static_cast<int>(mappings_.size()); }

  // --- Failure injection and counting ---
  // The nth call of op from now on (1 = the next one) returns error.
  void FailNth(Op op, int nth, int error);
  // Every Read or ReadAt of the regular file at path that would reach a byte
  // at or beyond offset returns error (a bad spot on the disk), whatever
  // the size of the read.
  void FailReadsFrom(const std::string& path, std::uint64_t offset, int error);
  int Calls(Op op) const;

  // Called at the start of every counted call, before it does anything: a
  // test looks at the disk as it is at each step.
  std::function<void(Op)> before_call;
  // Writes put nothing and fail with ENOSPC while this is set.
  bool disk_full = false;
  // MapRead fails with ENODEV while this is set (a host that cannot map).
  bool map_unavailable = false;
  std::string current_directory = "/home/sysop";
  // What SpareHandles answers, and how often it was asked.
  std::uint64_t spare_handles = UINT64_MAX;
  int spare_handles_asked = 0;
  // Opens and scans fail with EMFILE while this many handles are open
  // (ulimit -n); a new file fails with ENOSPC while the disk holds this many
  // files (no inode left).
  int max_open = INT_MAX;
  std::size_t max_files = SIZE_MAX;
  // How many calls those two limits refused.
  int refused_for_room = 0;
  // Taken from the mode of every file CreateEntry makes, as by Linux.
  std::uint32_t umask = 022;
  // The owner and group of every file CreateEntry makes; SetOwner to
  // another owner fails with EPERM, unless this is 0 (root).
  std::uint32_t process_owner = 0;

  // --- By path, for tests that set up or look at the disk through handles
  // (neither counted nor failed on purpose) ---
  // Opens for writing, creating or truncating (a device is opened as it is).
  int CreateTruncate(const std::string& path, platform::FileHandle* handle);
  // Creates a file that must not exist yet, no link followed (O_EXCL).
  int CreateExclusive(const std::string& path, platform::FileHandle* handle);
  int Rename(const std::string& from, const std::string& to);
  int Remove(const std::string& path);

  // --- platform::FileSystem ---
  int Stat(const std::string& path, platform::FileInfo* info) override;
  int ReadLink(const std::string& path, std::string* target) override;
  int ScanDirectory(const std::string& dir,
                    platform::FunctionRef<bool(std::string_view)> visit) override;
  int OpenRead(const std::string& path, platform::FileHandle* handle) override;
  int OpenDirectory(const std::string& path, platform::DirectoryHandle* dir) override;
  int CloseDirectory(platform::DirectoryHandle dir) override;
  int StatEntry(platform::DirectoryHandle dir, const std::string& name,
                platform::FileInfo* info) override;
  int ReadLinkEntry(platform::DirectoryHandle dir, const std::string& name,
                    std::string* target) override;
  int CreateEntry(platform::DirectoryHandle dir, const std::string& name, std::uint32_t mode,
                  platform::FileHandle* handle) override;
  int OpenEntryForWriting(platform::DirectoryHandle dir, const std::string& name,
                          platform::FileHandle* handle) override;
  int RenameEntry(platform::DirectoryHandle dir, const std::string& from,
                  const std::string& to) override;
  int RemoveEntry(platform::DirectoryHandle dir, const std::string& name) override;
  int SyncDirectory(platform::DirectoryHandle dir) override;
  int Read(platform::FileHandle handle, void* buffer, std::size_t n, std::size_t* got) override;
  int ReadAt(platform::FileHandle handle, std::uint64_t offset, void* buffer, std::size_t n,
             std::size_t* got) override;
  int Write(platform::FileHandle handle, const void* buffer, std::size_t n,
            std::size_t* put) override;
  int StatHandle(platform::FileHandle handle, platform::FileInfo* info) override;
  int SetMode(platform::FileHandle handle, std::uint32_t mode) override;
  int SetOwner(platform::FileHandle handle, std::uint32_t owner, std::uint32_t group) override;
  int Sync(platform::FileHandle handle) override;
  int Close(platform::FileHandle handle) override;
  void StartWriteback(platform::FileHandle handle) override;
  std::uint64_t SpareHandles() override {
    ++spare_handles_asked;
    return spare_handles;
  }
  std::uint32_t NewFileMode() override { return 0666 & ~umask; }
  // A copy of the range taken when mapped. Bytes are intact while the file
  // still holds them and no bad spot (FailReadsFrom) lies in them.
  int MapRead(platform::FileHandle handle, std::uint64_t offset, std::size_t length,
              const std::uint8_t** bytes, const volatile std::sig_atomic_t** suspect) override;
  bool MapIntact(const std::uint8_t* bytes, std::size_t length) override;
  void Unmap(const std::uint8_t* bytes, std::size_t length) override;

 private:
  enum class Kind { kFile, kDirectory, kDevice, kSymlink };
  struct Node {
    Kind kind = Kind::kFile;
    std::string contents;  // a file's bytes, or a link's target
    bool read_only = false;
    std::uint32_t mode = 0644;  // reported by Stat; SetMode changes it
    std::int64_t mtime_ns = 0;
    std::uint64_t inode = 0;
    std::uint64_t fail_reads_from = UINT64_MAX;  // see FailReadsFrom
    int fail_reads_error = 0;
    bool unreadable = false;  // see SetUnreadable
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    bool synced = false;
    std::string synced_contents;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    std::uint64_t position = 0;
    bool writable = false;
  };
  struct Injection {
    Op op;
    int remaining;
    int error;
  };

  // Counts the call and returns the injected error, or 0.
  int Enter(Op op);
  // EnterStoppable, then EMFILE when max_open handles are open.
  int EnterOpen(Op op);
  // Enter, then EINTR once the host was asked to stop, as the hosts' opens,
  // scans, reads and writes answer.
  int EnterStoppable(Op op);
  // Walks path to an absolute path without links on the way (and without a
  // link at the end when follow_last). Sets *canonical even when only the
  // last component is missing; returns 0 or an errno value.
  int Resolve(const std::string& path, bool follow_last, std::string* canonical) const;
  std::shared_ptr<Node> Find(const std::string& canonical) const;
  // The parent directory of a canonical path.
  static std::string Parent(const std::string& canonical);
  // Resolves for a mutation of the entry's parent directory.
  int CheckParentWritable(const std::string& canonical) const;
  std::shared_ptr<Node> MakeNode(Kind kind);
  // Creates the directories of path (for setup only).
  void MakeParents(const std::string& canonical);
  std::string Absolute(const std::string& path) const;
  int Create(const std::string& path, bool exclusive, platform::FileHandle* handle);
  // The path of an entry of a held directory where that directory is now:
  // 0, EBADF for no held directory, ENOENT for one removed meanwhile.
  int EntryPath(platform::DirectoryHandle dir, const std::string& name, std::string* path) const;
  // The node of an entry of dir, not following a link there.
  int EntryNode(platform::DirectoryHandle dir, const std::string& name,
                std::shared_ptr<Node>* node) const;
  void Touch(Node* node) { node->mtime_ns = (clock_ns_ += 1'000'000); }
  platform::FileInfo InfoOf(const Node& node) const;
  OpenFile* HandleOf(platform::FileHandle handle);

  std::map<std::string, std::shared_ptr<Node>> nodes_;  // canonical path → node
  // The entries a power cut would leave: each directory's as last synced.
  std::map<std::string, std::shared_ptr<Node>> synced_nodes_;
  std::map<platform::FileHandle, OpenFile> handles_;
  std::map<platform::DirectoryHandle, std::shared_ptr<Node>> directories_;
  struct Mapping {
    std::shared_ptr<Node> node;
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
  };
  std::map<const std::uint8_t*, Mapping> mappings_;
  std::vector<Injection> injections_;
  std::map<Op, int> calls_;
  platform::FileHandle next_handle_ = 3;
  std::uint64_t next_inode_ = 1;
  std::int64_t clock_ns_ = 1'700'000'000'000'000'000;
};

}  // namespace fakes
