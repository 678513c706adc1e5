#include "bbsdata/baseline.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "bbsdata/fields.h"
#include "bbsdata/user_file_state.h"
#include "failure/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bbsdata {

namespace {

// Its own sites, so a location tells OLDFILE's failures from USERS.DAT's.
constexpr failure::Site kOpenSite{failure::Subsystem::kBoardFiles, 0x0211};
constexpr failure::Site kSizeSite{failure::Subsystem::kBoardFiles, 0x0212};
constexpr failure::Site kReadSite{failure::Subsystem::kBoardFiles, 0x0213};

// OLDFILE is read in the blocks the pass reads USERS.DAT in where it cannot
// map it: --since adds about 7 ms to the 57 ms of a 65,535-user run (median
// of 9) and 0.2 MiB to its peak memory, so a mapping would win little.
using user_file::kBlockBytes;
using user_file::kBlockRecords;

std::string OldFileOrigin() { return failure::CommandLineOrigin("--since OLDFILE"); }

[[noreturn]] void Stop(std::uint8_t number, failure::Site site) {
  failure::StopOnFileFailure(number, site, Board().Baseline.name.view(), OldFileOrigin());
}

// Record index of OLDFILE (below its count), read when not held.
const std::uint8_t* BaselineRecord(std::uint32_t index) {
  BaselineState& baseline = Board().Baseline;
  if (index - baseline.first >= baseline.records || baseline.records == 0) {
    // Not zeroed: a read fills what is used of it.
    if (baseline.block == nullptr)
      baseline.block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes);
    // In order, as the pass asks, a block; else only the record wanted.
    const bool in_order = index == baseline.first + baseline.records;
    const std::uint32_t wanted = in_order ? std::min(kBlockRecords, baseline.count - index) : 1;
    baseline.records = 0;
    std::size_t got = 0;
    const int error =
        platform::Files().ReadAt(baseline.handle, std::uint64_t{kUserRecordSize} * index,
                                 baseline.block.get(), std::size_t{wanted} * kUserRecordSize, &got);
    if (error != 0) {
      Stop(platform::FailureNumberFromErrno(error, platform::FileOperation::kRead), kReadSite);
    }
    // OLDFILE was cut short since its size was taken.
    if (got < kUserRecordSize) Stop(platform::kShortRecordRead, kReadSite);
    baseline.first = index;
    baseline.records = static_cast<std::uint32_t>(got / kUserRecordSize);
  }
  return baseline.block.get() + std::size_t{index - baseline.first} * kUserRecordSize;
}

// Current less baseline, or current where it is below the baseline (reset).
template <typename T>
T Grown(T current, T base) {
  if (current < base) return current;
  const std::int64_t grown = std::int64_t{current} - std::int64_t{base};
  // A negative baseline below a large current value: held at the limit.
  return static_cast<T>(std::min<std::int64_t>(grown, std::numeric_limits<T>::max()));
}

}  // namespace

void OpenBaseline(std::string_view dos_name) {
  CloseBaseline();
  BaselineState& baseline = Board().Baseline;
  baseline.name = text::ShortString(dos_name);
  platform::FileHandle handle = -1;
  failure::CheckFailure(platform::DosOpenRead(dos_name, &handle), kOpenSite, dos_name,
                        OldFileOrigin());
  baseline.handle = handle;
  baseline.open = true;
  platform::FileInfo info;
  const int error = platform::Files().StatHandle(handle, &info);
  if (error != 0)
    Stop(platform::FailureNumberFromErrno(error, platform::FileOperation::kSize), kSizeSite);
  const std::uint64_t records = info.size / kUserRecordSize;
  baseline.count = records > std::numeric_limits<std::uint32_t>::max()
                       ? std::numeric_limits<std::uint32_t>::max()
                       : static_cast<std::uint32_t>(records);
  // Floor division: a time before 1970 stays before it.
  constexpr std::int64_t kBillion = 1000000000;
  baseline.seconds = info.mtime_ns / kBillion - (info.mtime_ns % kBillion < 0 ? 1 : 0);
  baseline.first = 0;
  baseline.records = 0;
  baseline.active = true;
}

const text::ShortString& BaselineName() { return Board().Baseline.name; }
std::uint32_t BaselineRecordCount() { return Board().Baseline.count; }
std::string BaselineTime() {
  const std::int64_t seconds = Board().Baseline.seconds;
  // Days to a civil date (the proleptic Gregorian calendar, eras of 400 years).
  std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
  const std::int64_t second_of_day = seconds - days * 86400;
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(second_of_day / 3600),
                static_cast<long long>(second_of_day / 60 % 60),
                static_cast<long long>(second_of_day % 60));
  return text;
}

namespace baseline_detail {

UserCounters Period(UserView user, std::uint32_t index) {
  UserCounters now = CountersOf(user);
  if (index >= Board().Baseline.count) return now;
  const UserView old(BaselineRecord(index));
  // The same name as stored, byte for byte: a slot given to someone else
  // starts from zero.
  if (Name(user) != Name(old)) return now;
  const UserCounters base = CountersOf(old);
  return UserCounters{Grown(now.p, base.p), Grown(now.c, base.c), Grown(now.d, base.d),
                      Grown(now.u, base.u), Grown(now.k, base.k), Grown(now.j, base.j),
                      Grown(now.s, base.s)};
}

}  // namespace baseline_detail

void ApplyBaseline(UserRecordBytes& record, std::uint32_t index) {
  if (!BaselineActive()) return;
  const UserCounters period = baseline_detail::Period(record, index);
  std::uint8_t* bytes = record.data();
  WriteU16(bytes, user_offset::kStatP, period.p);
  WriteU16(bytes, user_offset::kStatC, period.c);
  WriteU16(bytes, user_offset::kStatD, period.d);
  WriteU16(bytes, user_offset::kStatU, period.u);
  WriteS32(bytes, user_offset::kStatK, period.k);
  WriteS32(bytes, user_offset::kStatJ, period.j);
  WriteS32(bytes, user_offset::kStatS, period.s);
}

void CloseBaseline() {
  // The run is ending, or starting again; a failed close protects nothing.
  if (Board().Baseline.open) (void)platform::Files().Close(Board().Baseline.handle);
  Board().Baseline = BaselineState{};
}

}  // namespace bbsdata
