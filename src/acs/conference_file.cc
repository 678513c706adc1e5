#include "acs/conference_file.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/homedir.h"
#include "failure/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/file_system.h"
#include "platform/host.h"
#include "platform/lookup_directories.h"

namespace acs {
namespace {

constexpr failure::Site kOpenConferenceFileSite{failure::Subsystem::kAccessConditions, 0x0101};
constexpr failure::Site kReadConferenceRecordSite{failure::Subsystem::kAccessConditions, 0x0102};
constexpr failure::Site kCloseConferenceFileSite{failure::Subsystem::kAccessConditions, 0x0103};

// The answer of the last full read and the watch it is valid under. The
// watch covers the file and every directory that looking up its name
// consults, so any change that could alter the answer (new contents, a new
// size, a permission change that makes the open fail, another file renamed
// over it, a case variant of the name appearing, a directory on the way
// replaced) is reported. Using the answer costs no system call: the watch
// is asked, and it answers from memory.
struct KeptConferenceAnswer {
  bool watching = false;  // watch holds a live watch of files
  bool valid = false;     // found and record are the answer under it
  platform::FileSystem* files = nullptr;
  platform::WatchHandle watch = 0;
  std::string dos_name;
  bool found = false;
  bbsdata::ConferenceRecordBytes record{};
};

KeptConferenceAnswer KeptAnswer;

// A watch of another FileSystem (a test's disk since replaced, and perhaps
// gone) is dropped without asking it.
void LetGo(const KeptConferenceAnswer& kept) {
  if (kept.watching && kept.files == &platform::Files()) kept.files->Unwatch(kept.watch);
}

// What a watch of the name must cover: the file, when there is one, and
// the directories its name is looked up in. False when the name does not
// lead far enough to say (a directory on the way is missing).
bool PathsToWatch(std::string_view dos_name, std::vector<std::string>* paths) {
  std::string host_path;
  std::uint8_t failure = platform::ResolveExisting(dos_name, &host_path);
  const bool exists = failure == 0;
  // No such file: its directory is watched for the file appearing.
  if (failure == platform::kFileNotFound)
    failure = platform::ResolveForCreate(dos_name, &host_path);
  if (failure != 0) return false;
  if (platform::LookupDirectories(host_path, paths) != 0) return false;
  if (exists) paths->push_back(host_path);
  return true;
}

// Sets up the watch before the file is read, so that every change after
// the read's view of the file is reported. The name is looked up again once
// the watch is in place: a change made between the first lookup and the
// watch would have been missed, and shows as another set of paths.
bool WatchName(std::string_view dos_name, platform::WatchHandle* watch) {
  std::vector<std::string> paths;
  if (!PathsToWatch(dos_name, &paths)) return false;
  platform::FileSystem& files = platform::Files();
  if (files.Watch(paths, watch) != 0) return false;  // e.g. no watches left: read each time
  std::vector<std::string> again;
  if (!PathsToWatch(dos_name, &again) || again != paths) {
    files.Unwatch(*watch);
    return false;
  }
  return true;
}

void CloseOrStop(platform::FileHandle handle) {
  int error = platform::Files().Close(handle);
  if (error != 0) {
    failure::StopOnFailure(platform::FailureNumberFromErrno(error, platform::FileOperation::kClose),
                           kCloseConferenceFileSite);
  }
}

// One record from the current position; a short file is failure 100.
void ReadRecordOrStop(platform::FileHandle handle, bbsdata::ConferenceRecordBytes* record) {
  std::size_t total = 0;
  while (total < record->size()) {
    std::size_t got = 0;
    int error =
        platform::Files().Read(handle, record->data() + total, record->size() - total, &got);
    if (error != 0) {
      failure::StopOnFailure(
          platform::FailureNumberFromErrno(error, platform::FileOperation::kRead),
          kReadConferenceRecordSite);
    }
    if (got == 0) break;
    total += got;
  }
  if (total < record->size()) {
    failure::StopOnFailure(platform::kShortRecordRead, kReadConferenceRecordSite);
  }
}

// FileExists, open, read one record, close: every failure stops the run.
bool ReadRecordInFull(const text::ShortString& name, bbsdata::ConferenceRecordBytes* record) {
  if (!bbsdata::FileExists(name)) return false;
  platform::FileHandle handle = -1;
  failure::CheckFailure(platform::DosOpenRead(name.view(), &handle), kOpenConferenceFileSite);
  ReadRecordOrStop(handle, record);
  CloseOrStop(handle);
  return true;
}

}  // namespace

bool ReadConferenceRecord(const text::ShortString& name, bbsdata::ConferenceRecordBytes* record) {
  KeptConferenceAnswer& kept = KeptAnswer;
  platform::FileSystem& files = platform::Files();
  // The fast path, once a user on a large board: no system call.
  if (kept.valid && kept.files == &files && kept.dos_name == name.view() &&
      !files.Changed(kept.watch)) {
    if (kept.found) *record = kept.record;
    return kept.found;
  }

  // The old watch goes only once the new one is set up: while one watch
  // of a directory stays, the kernel need not mark its entries for watching
  // again (about a millisecond for a large directory such as /tmp).
  const KeptConferenceAnswer previous = kept;
  kept = KeptConferenceAnswer();
  // A wildcard makes FileExists a search, not one file: never kept.
  if (!platform::HasWildcards(name.view()) && WatchName(name.view(), &kept.watch)) {
    kept.watching = true;
    kept.files = &files;
  }
  LetGo(previous);
  // Exactly the read without a kept answer. Should it stop the run, the
  // watch is still recorded, so ForgetConferenceRecord lets it go.
  const bool found = ReadRecordInFull(name, record);
  if (kept.watching) {
    kept.valid = true;
    kept.dos_name = name.str();
    kept.found = found;
    if (found) kept.record = *record;
  }
  return found;
}

void ForgetConferenceRecord() {
  LetGo(KeptAnswer);
  KeptAnswer = KeptConferenceAnswer();
}

}  // namespace acs
