/*
 * Turns a DOS name into a plan in two steps. Resolve walks from the host path to the final entry
 * and fills in directory, name and kind, then FindObstacle asks in that opened directory what
 * would stop a write. Both record a refusal through Stop, and the first one found ends the search.
 * CheckNoRunFileAt is also open to callers outside, to repeat its part of the test just before a
 * rename.
 */
#include "bulletin/bulletin_plan.h"

#include <cerrno>

#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bulletin {
namespace {

using platform::FileKind;
using platform::FileOperation;

// Only records the refusal: the caller still has to return, and to close a directory it holds.
void Stop(BulletinPlan* plan, Obstacle obstacle, std::uint8_t failure) {
  plan->obstacle = obstacle;
  plan->failure = failure;
}

// Opens the directory of path and looks at its entry, following a link
// there to the entry it ends at (which need not exist). Leaves the
// directory open in *dir when it returns true.
bool Resolve(std::string path, BulletinPlan* plan, platform::DirectoryHandle* dir) {
  // One round per entry looked at: a plain file ends in the first, a link to a link to a file in
  // the third. At most kMaxLinkHops links can lead to a usable entry.
  for (int hop = 0; hop <= platform::kMaxLinkHops; ++hop) {
    plan->directory = DirectoryOf(path);
    plan->name = path.substr(plan->directory.size());
    // A path that is all directory leaves no name. "." stands for the directory itself, so the
    // lookup below finds it and the kind becomes kDirectory.
    if (plan->name.empty()) plan->name.assign(1, '.');
    plan->target_path = plan->directory + plan->name;
    int error = platform::Files().OpenDirectory(plan->directory, dir);
    if (error == ENOENT || error == ENOTDIR) {
      Stop(plan, Obstacle::kNoPath, platform::kPathNotFound);
      return false;
    }
    if (error != 0) {
      Stop(plan, Obstacle::kLookupFailed,
           platform::FailureNumberFromErrno(error, FileOperation::kCreate));
      return false;
    }
    error = platform::Files().StatEntry(*dir, plan->name, &plan->existing);
    if (error == ENOENT) {
      plan->kind = BulletinKind::kNew;
      // After a followed link, existing still describes that link, so it is cleared for a name
      // with no file.
      plan->existing = platform::FileInfo{};
      return true;
    }
    std::string target;
    if (error == 0 && plan->existing.kind == FileKind::kSymlink) {
      error = platform::Files().ReadLinkEntry(*dir, plan->name, &target);
    }
    // Takes a failed look at the entry and a failed read of the link alike; kind stays
    // kUnresolved.
    if (error != 0) {
      platform::Files().CloseDirectory(*dir);
      Stop(plan, Obstacle::kLookupFailed,
           platform::FailureNumberFromErrno(error, FileOperation::kCreate));
      return false;
    }
    if (plan->existing.kind != FileKind::kSymlink) {
      switch (plan->existing.kind) {
        case FileKind::kRegular:
          plan->kind = BulletinKind::kReplacesFile;
          break;
        case FileKind::kDirectory:
          plan->kind = BulletinKind::kDirectory;
          break;
        case FileKind::kFifo:
          plan->kind = BulletinKind::kFifo;
          break;
        case FileKind::kSocket:
          plan->kind = BulletinKind::kSocket;
          break;
        default:
          plan->kind = BulletinKind::kDevice;
          break;
      }
      return true;
    }
    // A link is followed to its final target, which is what gets replaced
    // while the link itself stays.
    platform::Files().CloseDirectory(*dir);
    // A relative target counts from the directory that holds the link, not from the current one.
    // The next round overwrites directory, name and target_path.
    path = LinkTargetPath(plan->directory, target);
  }
  // Reached with the last directory already closed, so the caller has nothing to close.
  Stop(plan, Obstacle::kLookupFailed,
       platform::FailureNumberFromErrno(ELOOP, FileOperation::kCreate));
  return false;
}

// What stops the write, looked at in the held directory.
void FindObstacle(platform::DirectoryHandle dir, ProtectedFiles* run_files, BulletinPlan* plan) {
  const bool exists = plan->kind != BulletinKind::kNew;
  // Asked before the kind is looked at, so it covers devices and FIFOs too, and a read-only file
  // of the run is reported as kRunFile, not kReadOnly.
  if (std::uint8_t failure = CheckNoRunFileAt(dir, plan->name, run_files, &plan->run_file)) {
    Stop(plan, plan->run_file != nullptr ? Obstacle::kRunFile : Obstacle::kLookupFailed, failure);
    return;
  }
  const platform::FileInfo& file = plan->existing;
  switch (plan->kind) {
    case BulletinKind::kDirectory:
      return Stop(plan, Obstacle::kDirectory, platform::kAccessDenied);
    case BulletinKind::kSocket:
      return Stop(plan, Obstacle::kSocket,
                  platform::FailureNumberFromErrno(ENXIO, FileOperation::kCreate));
    case BulletinKind::kDevice:
    case BulletinKind::kFifo:
      return;  // written in place: the directory is not changed
    default:
      break;
  }
  // A read-only bulletin is not replaced, as creating it under DOS fails
  // with access denied: the rename would silently override the protection
  // (and, for root, so would a direct create).
  if (exists && file.read_only) return Stop(plan, Obstacle::kReadOnly, platform::kAccessDenied);
  // Linux refuses a rename over either, even for root.
  if (exists && (file.immutable || file.append_only)) {
    return Stop(plan, Obstacle::kUnchangeable, platform::kAccessDenied);
  }
  platform::FileInfo directory;
  if (int error = platform::Files().StatEntry(dir, ".", &directory)) {
    return Stop(plan, Obstacle::kLookupFailed,
                platform::FailureNumberFromErrno(error, FileOperation::kCreate));
  }
  // Stored before the tests below, so a plan they stop carries it too.
  plan->directory_info = directory;
  // A removed directory can still be open, but with no links left it takes no new entries.
  if (directory.links == 0) return Stop(plan, Obstacle::kRemovedDirectory, platform::kPathNotFound);
  if (directory.no_new_files) return Stop(plan, Obstacle::kNoNewFiles, platform::kAccessDenied);
  if (directory.read_only_mount) {
    return Stop(plan, Obstacle::kReadOnlyMount,
                platform::FailureNumberFromErrno(EROFS, FileOperation::kCreate));
  }
  // The temporary file could be made but never renamed or removed again.
  if (directory.append_only || directory.immutable) {
    return Stop(plan, Obstacle::kLockedDirectory, platform::kAccessDenied);
  }
  // Asked last, so that the more specific causes above are the ones reported.
  if (!platform::Files().MayCreateIn(dir)) {
    return Stop(plan, Obstacle::kNotWritable, platform::kAccessDenied);
  }
}

}  // namespace

std::uint8_t CheckNoRunFileAt(platform::DirectoryHandle dir, const std::string& name,
                              ProtectedFiles* run_files, const ProtectedFile** run_file) {
  *run_file = nullptr;
  if (std::uint8_t failure = run_files->Refresh()) return failure;
  platform::FileInfo directory;
  if (int error = platform::Files().StatEntry(dir, ".", &directory)) {
    return platform::FailureNumberFromErrno(error, FileOperation::kCreate);
  }
  platform::FileInfo there;
  // The entry itself is looked at, not what a link there leads to, since a rename replaces the
  // link. A missing entry is no failure: Find then gets null and has only the directory and name
  // to go by.
  const int error = platform::Files().StatEntry(dir, name, &there);
  if (error != 0 && error != ENOENT) {
    return platform::FailureNumberFromErrno(error, FileOperation::kCreate);
  }
  *run_file = run_files->Find(directory, name, error == 0 ? &there : nullptr);
  return *run_file != nullptr ? platform::kAccessDenied : 0;
}

BulletinPlan PlanBulletin(std::string_view dos_name, ProtectedFiles* run_files,
                          platform::DirectoryHandle* held) {
  BulletinPlan plan;
  std::string path;
  if (std::uint8_t failure = platform::ResolveForCreate(dos_name, &path)) {
    Stop(&plan, Obstacle::kNoPath, failure);
    return plan;
  }
  platform::DirectoryHandle dir = -1;
  // On false no directory is open, so returning here leaks nothing.
  if (!Resolve(path, &plan, &dir)) return plan;
  FindObstacle(dir, run_files, &plan);
  // Failure 0 is read as "no obstacle", so every Stop needs a nonzero number.
  if (held != nullptr && plan.failure == 0) {
    *held = dir;
  } else {
    platform::Files().CloseDirectory(dir);
  }
  return plan;
}

}  // namespace bulletin
