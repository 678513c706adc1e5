// The disk as the check's run would have left it so far: the real file
// system, plus an ordinary file for each bulletin an earlier pair would have
// written where none is yet. The run's own lookups (FileExists, opening a
// template) ask it, so a later pair finds a template as the run would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace driver {

class PlannedFiles : public platform::FileSystem {
 public:
  explicit PlannedFiles(platform::FileSystem& disk)
      : disk_(disk), new_file_mode_(disk.NewFileMode()) {}

  // The bulletin of line_number, as its plan puts it: an ordinary file at
  // directory + name (host path, links already followed).
  void Add(const std::string& directory, const std::string& name, int line_number);
  // The line whose bulletin the host path leads to (links followed) while
  // the disk has nothing there; 0 otherwise.
  int WrittenBy(const std::string& path);

  int Stat(const std::string& path, platform::FileInfo* info) override;
  int ScanDirectory(const std::string& dir,
                    platform::FunctionRef<bool(std::string_view)> visit) override;
  int StatEntry(platform::DirectoryHandle dir, const std::string& name,
                platform::FileInfo* info) override;

  // The rest is the disk's.
  int ReadLink(const std::string& path, std::string* target) override {
    return disk_.ReadLink(path, target);
  }
  int OpenRead(const std::string& path, platform::FileHandle* handle) override {
    return disk_.OpenRead(path, handle);
  }
  int OpenDirectory(const std::string& path, platform::DirectoryHandle* dir) override {
    return disk_.OpenDirectory(path, dir);
  }
  int CloseDirectory(platform::DirectoryHandle dir) override { return disk_.CloseDirectory(dir); }
  int ReadLinkEntry(platform::DirectoryHandle dir, const std::string& name,
                    std::string* target) override {
    return disk_.ReadLinkEntry(dir, name, target);
  }
  int CreateEntry(platform::DirectoryHandle dir, const std::string& name, std::uint32_t mode,
                  platform::FileHandle* handle) override {
    return disk_.CreateEntry(dir, name, mode, handle);
  }
  int OpenEntryForWriting(platform::DirectoryHandle dir, const std::string& name,
                          platform::FileHandle* handle) override {
    return disk_.OpenEntryForWriting(dir, name, handle);
  }
  int RenameEntry(platform::DirectoryHandle dir, const std::string& from,
                  const std::string& to) override {
    return disk_.RenameEntry(dir, from, to);
  }
  int RemoveEntry(platform::DirectoryHandle dir, const std::string& name) override {
    return disk_.RemoveEntry(dir, name);
  }
  int SyncDirectory(platform::DirectoryHandle dir) override { return disk_.SyncDirectory(dir); }
  int Read(platform::FileHandle handle, void* buffer, std::size_t n, std::size_t* got) override {
    return disk_.Read(handle, buffer, n, got);
  }
  int ReadAt(platform::FileHandle handle, std::uint64_t offset, void* buffer, std::size_t n,
             std::size_t* got) override {
    return disk_.ReadAt(handle, offset, buffer, n, got);
  }
  int Write(platform::FileHandle handle, const void* buffer, std::size_t n,
            std::size_t* put) override {
    return disk_.Write(handle, buffer, n, put);
  }
  int StatHandle(platform::FileHandle handle, platform::FileInfo* info) override {
    return disk_.StatHandle(handle, info);
  }
  int SetMode(platform::FileHandle handle, std::uint32_t mode) override {
    return disk_.SetMode(handle, mode);
  }
  int SetOwner(platform::FileHandle handle, std::uint32_t owner, std::uint32_t group) override {
    return disk_.SetOwner(handle, owner, group);
  }
  int Sync(platform::FileHandle handle) override { return disk_.Sync(handle); }
  int Close(platform::FileHandle handle) override { return disk_.Close(handle); }
  bool MayCreateIn(platform::DirectoryHandle dir) override { return disk_.MayCreateIn(dir); }
  std::uint32_t NewFileMode() override { return disk_.NewFileMode(); }
  int MapRead(platform::FileHandle handle, std::uint64_t offset, std::size_t length,
              const std::uint8_t** bytes, const volatile std::sig_atomic_t** suspect) override {
    return disk_.MapRead(handle, offset, length, bytes, suspect);
  }
  bool MapIntact(const std::uint8_t* bytes, std::size_t length) override {
    return disk_.MapIntact(bytes, length);
  }
  void Unmap(const std::uint8_t* bytes, std::size_t length) override { disk_.Unmap(bytes, length); }

 private:
  // A bulletin told by its directory on the disk and its entry there, as
  // the files of the run are.
  struct Planned {
    std::uint64_t directory_device;
    std::uint64_t directory_inode;
    std::string name;
    int line_number;
  };
  // The bulletin at the entry name of the directory; null for none.
  const Planned* Find(const platform::FileInfo& directory, const std::string& name) const;
  // The bulletin that path leads to, links followed; null for none.
  const Planned* Follow(std::string path);
  // What Stat and StatEntry tell of a planned bulletin.
  platform::FileInfo InfoOf() const;

  platform::FileSystem& disk_;
  // As the run makes a new file: the same for every bulletin of the run.
  const std::uint32_t new_file_mode_;
  std::vector<Planned> planned_;
};

// Puts files in place of the host's file system while it lives.
class UsePlannedFiles {
 public:
  explicit UsePlannedFiles(PlannedFiles& files);
  ~UsePlannedFiles();
  UsePlannedFiles(const UsePlannedFiles&) = delete;
  UsePlannedFiles& operator=(const UsePlannedFiles&) = delete;

 private:
  platform::FileSystem* disk_;
};

}  // namespace driver
