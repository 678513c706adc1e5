// AcsOk for arbitrary condition strings, users, system records and
// conference records (CONFRENC.DAT on the fake disk, of any length).
//
// Input pieces: condition, user record, system record, conference file,
// clock (year, month, day, hour, minute bytes; a first byte 'N' leaves the
// conference file out).
#include <cstdint>

#include "acs/acs.h"
#include "acs/conference_file.h"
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
  bbsdata::UserIndex = 0;
  fuzz::FillRecord(pieces[2], &bbsdata::SystemRecord);
  // DataDir leads to the fuzzed conference file; the rest of the system
  // record (the level ratios) stays as fuzzed.
  bbsdata::WriteString(bbsdata::SystemRecord.data(), bbsdata::kSystemRecordSize,
                       bbsdata::system_offset::kDataDir, "/board/");
  const std::string_view clock = pieces[4];
  if (fuzz::ByteAt(clock, 0) != 'N') {
    host.files.AddFile("/board/CONFRENC.DAT", std::string(pieces[3]));
  }
  host.clock.today = {1980 + fuzz::ByteAt(clock, 1), fuzz::ByteAt(clock, 2) % 12 + 1,
                      fuzz::ByteAt(clock, 3) % 31 + 1};
  host.clock.now = {fuzz::ByteAt(clock, 4) % 24, fuzz::ByteAt(clock, 5) % 60};

  try {
    const text::ShortString condition(pieces[0]);
    const bool first = acs::AcsOk(condition);
    // The conference record is kept between calls: a second evaluation
    // must give the same answer as the first.
    if (acs::AcsOk(condition) != first) __builtin_trap();
  } catch (const fakes::FakeExit&) {
    // A conference file that cannot be read ends the run: a valid outcome.
  }
  acs::ForgetConferenceRecord();
  return 0;
}
