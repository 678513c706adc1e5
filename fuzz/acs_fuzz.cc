// The compiled evaluation of conditions against a straightforward reading
// of the language (acs_reference.h), for arbitrary condition strings,
// users, system records and conference records (CONFRENC.DAT on the fake
// disk, of any length).
//
// Input pieces: condition, user record, system record, conference file,
// clock and index (year, month, day, hour, minute, UserIndex bytes; a first
// byte 'N' leaves the conference file out).
#include <cstdint>
#include <optional>
#include <vector>

#include "acs/acs.h"
#include "acs/conference_file.h"
#include "acs_reference.h"
#include "bbsdata/fields.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "console/console.h"
#include "fakes/fake_host.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieces = fuzz::SplitInput<5>(data, size);
  fakes::FakeHost host;
  console::StartConsole();
  acs::ForgetConferenceRecord();

  fuzz::FillRecord(pieces[1], &bbsdata::CurrentUser);
  fuzz::FillRecord(pieces[2], &bbsdata::SystemRecord);
  // DataDir leads to the fuzzed conference file; the rest of the system
  // record (the level ratios) stays as fuzzed.
  bbsdata::WriteString(bbsdata::SystemRecord.data(), bbsdata::kSystemRecordSize,
                       bbsdata::system_offset::kDataDir, "/board/");
  const std::string_view clock = pieces[4];
  std::optional<std::string_view> conference_file;
  if (fuzz::ByteAt(clock, 0) != 'N') {
    host.files.AddFile("/board/CONFRENC.DAT", std::string(pieces[3]));
    conference_file = pieces[3];
  }
  host.clock.today = {1980 + fuzz::ByteAt(clock, 1), fuzz::ByteAt(clock, 2) % 12 + 1,
                      fuzz::ByteAt(clock, 3) % 31 + 1};
  host.clock.now = {fuzz::ByteAt(clock, 4) % 24, fuzz::ByteAt(clock, 5) % 60};
  bbsdata::UserIndex = fuzz::ByteAt(clock, 6) % 4;

  const text::ShortString condition(pieces[0]);
  acs::CompiledAcs compiled;
  acs::CompileAcs(condition, &compiled);

  // The fuzzed user, then users whose number fields hold a number of the
  // condition itself, so that the boundaries of the comparisons are met.
  std::vector<std::uint32_t> numbers;
  for (std::size_t i = 0; i < condition.size() && numbers.size() < 4; ++i) {
    if (condition[i] < '0' || condition[i] > '9') continue;
    std::uint32_t n = 0;
    while (i < condition.size() && condition[i] >= '0' && condition[i] <= '9') {
      n = n * 10 + (condition[i++] - '0');
    }
    numbers.push_back(n);
  }
  const bbsdata::UserRecordBytes fuzzed = bbsdata::CurrentUser;
  const std::int32_t fuzzed_index = bbsdata::UserIndex;
  for (std::size_t variant = 0; variant <= numbers.size(); ++variant) {
    bbsdata::CurrentUser = fuzzed;
    bbsdata::UserIndex = fuzzed_index;
    if (variant > 0) {
      namespace uo = bbsdata::user_offset;
      const std::uint32_t n = numbers[variant - 1];
      for (std::size_t offset : {uo::kLevelS, uo::kLevelD, uo::kValueK, uo::kValueL}) {
        bbsdata::CurrentUser[offset] = static_cast<std::uint8_t>(n);
      }
      bbsdata::WriteU16(bbsdata::CurrentUser.data(), uo::kValueT, static_cast<std::uint16_t>(n));
      bbsdata::UserIndex = static_cast<std::int16_t>(n);
    }
    std::optional<bool> expected;  // nullopt: the reading stops the run
    try {
      expected = fuzz::ReferenceAcs(conference_file).AcsOk(condition.view());
    } catch (const fuzz::ReferenceStop&) {
    }
    try {
      const acs::Subject subject{bbsdata::CurrentUser, bbsdata::UserIndex};
      const bool answer = acs::EvaluateAcs(compiled, subject);
      if (!expected || answer != *expected) __builtin_trap();
      // Compiled once, it answers the same again, and so does AcsOk.
      if (acs::EvaluateAcs(compiled, subject) != answer) __builtin_trap();
      if (acs::AcsOk(condition) != answer) __builtin_trap();
    } catch (const fakes::FakeExit&) {
      // A conference file that cannot be read ends the run; so must the reading.
      if (expected) __builtin_trap();
    }
  }
  acs::ForgetConferenceRecord();
  return 0;
}
