// The files of a run that no bulletin may replace: the board's TARNOVEL.DAT,
// USERS.DAT and CONFRENC.DAT, the RunConfig and the running program itself.
//
// A RunConfig pair can name any of them as its output in another case
// spelling, through a symbolic link, a hard link or a mapped drive, and the
// board may replace one of them by a rename while the run goes on. So they
// are looked up again right before each bulletin is put in place, and told
// apart both by what they are on the disk (device and inode) and by the
// directory entries that lead to them (the entry a rename would replace).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "text/short_string.h"

namespace bulletin {

struct ProtectedFile {
  text::ShortString name;  // how the run knows it: the DOS name, or the program's path
  std::string host_path;   // the program's host path; empty for a DOS name
  // As looked up last: the file, when there is one, and every directory
  // entry on the way to it (the name itself and each link's target).
  bool present = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  struct Entry {
    std::uint64_t directory_device = 0;
    std::uint64_t directory_inode = 0;
    std::string name;
  };
  std::vector<Entry> entries;
};

class ProtectedFiles {
 public:
  // Protects the file a DOS name leads to, links followed, and the entry
  // it names even while no file is there.
  void Add(const text::ShortString& dos_name);
  // Protects the file at a host path (the running program).
  void AddHostPath(const std::string& host_path);
  // Looks every one up as it is now. Returns 0, or the failure number of a
  // lookup that failed for another reason than absence.
  std::uint8_t Refresh();
  // The protected file that a rename onto the entry `name` of the directory
  // described by `directory` would replace (or the file now there, existing,
  // when not null, is one of); nullptr when none.
  const ProtectedFile* Find(const platform::FileInfo& directory, const std::string& name,
                            const platform::FileInfo* existing) const;

 private:
  std::vector<ProtectedFile> files_;
};

// The directory part of a host path, with its trailing "/", or "".
std::string DirectoryOf(const std::string& path);
// Where a symbolic link in directory (as DirectoryOf gives it) points.
std::string LinkTargetPath(const std::string& directory, const std::string& target);

}  // namespace bulletin
