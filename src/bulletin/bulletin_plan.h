// What a bulletin's name leads to, and what writing it there would meet:
// decided once, before anything is written, by the run (BulletinFile) and
// by the check mode alike.
//
// The name is resolved once: the directory that holds the bulletin (links
// on the way and a link at the end followed) is opened and held, and the
// bulletin's entry is looked at inside it. Everything the run does after
// that is relative to the held directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/protected_files.h"
#include "platform/file_system.h"

namespace bulletin {

enum class BulletinKind {
  kNew,           // no file of that name yet: a temporary file renamed into place
  kReplacesFile,  // a regular file, replaced the same way
  kDevice,        // a device such as /dev/null, written in place
  kFifo,          // a FIFO, written in place if a reader is there by then
  kSocket,
  kDirectory,
  kUnresolved,  // the name leads nowhere that could be looked at
};

// Why a run would not write the bulletin, known without writing it.
enum class Obstacle {
  kNone,
  kNoPath,            // the name leads to no directory (a missing one, a dangling link)
  kLookupFailed,      // the name or a file of the run could not be looked up
  kRunFile,           // a file of the run (board file, RunConfig, the program)
  kDirectory,         // the name is a directory
  kSocket,            // a UNIX socket, which cannot be opened for writing
  kReadOnly,          // a read-only bulletin, protected as under DOS
  kUnchangeable,      // an immutable or append-only bulletin
  kNoNewFiles,        // a directory of /proc or /sys
  kReadOnlyMount,     // a directory on a read-only file system
  kLockedDirectory,   // an append-only or immutable directory
  kRemovedDirectory,  // a directory removed (a deleted working directory)
  kNotWritable,       // a directory this process may not write in
};

struct BulletinPlan {
  std::string directory;    // host path of the directory held ("" the current one)
  std::string name;         // the bulletin's entry there
  std::string target_path;  // directory + name: the file that ends up holding it
  BulletinKind kind = BulletinKind::kUnresolved;
  platform::FileInfo existing;  // the file there now, unless kNew or kUnresolved
  // The held directory as it was looked at (kind kOther when it was not: a
  // device, a FIFO, an obstacle found before).
  platform::FileInfo directory_info;
  Obstacle obstacle = Obstacle::kNone;
  std::uint8_t failure = 0;                 // the failure number a run stops with, 0 for none
  const ProtectedFile* run_file = nullptr;  // with kRunFile
};

// Resolves the DOS name of a bulletin and decides its plan; run_files are
// looked up afresh first. With held, the directory stays open there when the
// plan has no obstacle (the caller closes it); without, it is closed.
BulletinPlan PlanBulletin(std::string_view dos_name, ProtectedFiles* run_files,
                          platform::DirectoryHandle* held);

// Whether a rename onto the entry `name` of the held directory would replace
// a file of the run, with run_files looked up afresh: right before each
// rename. Returns 0, or the failure number (5 for a file of the run, then
// *run_file names it).
std::uint8_t CheckNoRunFileAt(platform::DirectoryHandle dir, const std::string& name,
                              ProtectedFiles* run_files, const ProtectedFile** run_file);

}  // namespace bulletin
