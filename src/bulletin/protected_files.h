// The files of a run that no bulletin may replace: the board's TARNOVEL.DAT,
// USERS.DAT and CONFRENC.DAT, and the RunConfig itself.
//
// A RunConfig pair can name any of them as its output in another case
// spelling, through a symbolic link, a hard link or a mapped drive, so they
// are told apart by what they are on the disk (device and inode), never by
// their names.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/file_system.h"
#include "text/short_string.h"

namespace bulletin {

struct ProtectedFile {
  text::ShortString name;  // the DOS name the run knows it by
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

class ProtectedFiles {
 public:
  // Remembers the file that the DOS name leads to now, links followed; a
  // name that leads to nothing is no file to protect. Returns 0, or the
  // failure number of a lookup that failed for another reason than absence.
  std::uint8_t Add(const text::ShortString& dos_name);
  // The protected file that info describes, or nullptr.
  const ProtectedFile* Find(const platform::FileInfo& info) const;

 private:
  std::vector<ProtectedFile> files_;
};

}  // namespace bulletin
