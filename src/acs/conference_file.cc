#include "acs/conference_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bbsdata/homedir.h"
#include "driver/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/file_system.h"
#include "platform/host.h"

namespace acs {
namespace {

constexpr driver::FailureSite kOpenConferenceFileSite{3, 0x0101};
constexpr driver::FailureSite kReadConferenceRecordSite{3, 0x0102};
constexpr driver::FailureSite kCloseConferenceFileSite{3, 0x0103};

// A file or directory modified less than this long before it was looked at
// may be modified again within the same modification-time tick (2 s on the
// coarsest file systems), and then its time stamp would not show it. Such a
// copy is never reused.
constexpr std::int64_t kSettledNs = 2'000'000'000;

struct Observation {
  std::string path;
  platform::FileInfo info;
};

// The copy of the record from the last full read, and what it was read
// under: the file's identity, size and modification time, and those of
// every directory on the way to it (their time stamps change whenever an
// entry is added, removed or renamed, which is all that could make the name
// lead to another file).
struct KeptConferenceRecord {
  bool valid = false;
  platform::FileSystem* files = nullptr;
  std::string dos_name;
  std::string host_path;
  platform::FileInfo file;
  std::vector<Observation> directories;
  bbsdata::ConferenceRecordBytes record{};
};

KeptConferenceRecord KeptRecord;

// The answer held for the statistics pass (see StartConferencePass).
struct PassConferenceRecord {
  bool active = false;
  bool answered = false;
  std::string dos_name;
  bool found = false;
  bbsdata::ConferenceRecordBytes record{};
};

PassConferenceRecord PassRecord;

bool SameEntry(const platform::FileInfo& a, const platform::FileInfo& b) {
  return a.kind == b.kind && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.mtime_ns == b.mtime_ns;
}

bool Settled(const platform::FileInfo& info, std::int64_t now_ns) {
  if (now_ns < kSettledNs) return false;  // a clock that cannot tell
  return info.mtime_ns <= now_ns - kSettledNs;
}

bool HasWildcard(std::string_view name) {
  return name.find('?') != std::string_view::npos || name.find('*') != std::string_view::npos;
}

// The directories that resolving host_path passes through, outermost first.
std::vector<std::string> DirectoriesOf(const std::string& host_path) {
  std::vector<std::string> directories;
  directories.push_back(!host_path.empty() && host_path[0] == '/' ? "/" : ".");
  for (std::size_t i = 1; i < host_path.size(); ++i) {
    if (host_path[i] == '/') directories.push_back(host_path.substr(0, i));
  }
  return directories;
}

// Stats every directory on the way to host_path; false unless each is a
// directory that had settled by now_ns.
bool ObserveDirectories(const std::string& host_path, std::int64_t now_ns,
                        std::vector<Observation>* observed) {
  observed->clear();
  for (std::string& directory : DirectoriesOf(host_path)) {
    Observation o{std::move(directory), {}};
    if (platform::Files().Stat(o.path, &o.info) != 0) return false;
    if (o.info.kind != platform::FileKind::kDirectory || !Settled(o.info, now_ns)) return false;
    observed->push_back(std::move(o));
  }
  return true;
}

void CloseOrStop(platform::FileHandle handle) {
  int error = platform::Files().Close(handle);
  if (error != 0) {
    driver::StopOnFailure(platform::FailureNumberFromErrno(error, platform::FileOperation::kClose),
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
      driver::StopOnFailure(platform::FailureNumberFromErrno(error, platform::FileOperation::kRead),
                            kReadConferenceRecordSite);
    }
    if (got == 0) break;
    total += got;
  }
  if (total < record->size()) {
    driver::StopOnFailure(platform::kShortRecordRead, kReadConferenceRecordSite);
  }
}

// The kept copy, if nothing it depends on has changed. Every check is made
// now, at this request. The file is still opened (and closed): an open that
// would fail, because the file became unreadable or a directory on the way
// unsearchable, must not be skipped. Any doubt sends the request to the
// full read, which then meets the same failure or the new contents.
bool TryKeptRecord(const text::ShortString& name, bbsdata::ConferenceRecordBytes* record) {
  const KeptConferenceRecord& kept = KeptRecord;
  if (!kept.valid || kept.files != &platform::Files() || kept.dos_name != name.view()) return false;

  platform::FileSystem& files = platform::Files();
  for (const Observation& directory : kept.directories) {
    platform::FileInfo now;
    if (files.Stat(directory.path, &now) != 0 || !SameEntry(now, directory.info)) return false;
  }
  platform::FileInfo named;
  if (files.Stat(kept.host_path, &named) != 0 || !SameEntry(named, kept.file)) return false;

  platform::FileHandle handle = -1;
  if (files.OpenRead(kept.host_path, &handle) != 0) return false;
  platform::FileInfo opened;
  bool same = files.StatHandle(handle, &opened) == 0 && SameEntry(opened, kept.file);
  CloseOrStop(handle);
  if (!same) return false;

  *record = kept.record;
  return true;
}

// The full read, exactly as without a kept copy: FileExists, open, read one
// record, close. Around it, the observations that let a later request reuse
// the record; they are taken before the read, so that a change made after
// them cannot hide behind them.
bool ReadRecordInFull(const text::ShortString& name, bbsdata::ConferenceRecordBytes* record) {
  std::int64_t now_ns = platform::Time().RealTimeNs();
  ForgetConferenceRecord();
  if (!bbsdata::FileExists(name)) return false;

  KeptConferenceRecord next;
  // A wildcard in the name makes FileExists a search, not one file: such a
  // name is always read in full.
  bool keep = !HasWildcard(name.view()) &&
              platform::ResolveExisting(name.view(), &next.host_path) == 0 &&
              ObserveDirectories(next.host_path, now_ns, &next.directories);

  platform::FileHandle handle = -1;
  driver::CheckFailure(platform::DosOpenRead(name.view(), &handle), kOpenConferenceFileSite);
  keep = keep && platform::Files().StatHandle(handle, &next.file) == 0 &&
         next.file.kind == platform::FileKind::kRegular && Settled(next.file, now_ns);
  ReadRecordOrStop(handle, record);
  CloseOrStop(handle);

  if (keep) {
    // The name must still lead to the very file that was read.
    platform::FileInfo named;
    keep = platform::Files().Stat(next.host_path, &named) == 0 && SameEntry(named, next.file);
  }
  if (keep) {
    next.valid = true;
    next.files = &platform::Files();
    next.dos_name = name.str();
    next.record = *record;
    KeptRecord = std::move(next);
  }
  return true;
}

}  // namespace

bool ReadConferenceRecord(const text::ShortString& name, bbsdata::ConferenceRecordBytes* record) {
  PassConferenceRecord& pass = PassRecord;
  if (pass.active && pass.answered && pass.dos_name == name.view()) {
    if (pass.found) *record = pass.record;
    return pass.found;
  }
  bool found = TryKeptRecord(name, record) || ReadRecordInFull(name, record);
  if (pass.active) {
    pass.answered = true;
    pass.dos_name = name.str();
    pass.found = found;
    if (found) pass.record = *record;
  }
  return found;
}

void ForgetConferenceRecord() { KeptRecord = KeptConferenceRecord(); }

void StartConferencePass() {
  PassRecord = PassConferenceRecord();
  PassRecord.active = true;
}

void EndConferencePass() { PassRecord = PassConferenceRecord(); }

}  // namespace acs
