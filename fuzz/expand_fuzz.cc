// ExpandLine for arbitrary template lines and ranking tables, over a user
// file of arbitrary bytes on the fake disk.
//
// Input pieces: template lines (cut at CR), USERS.DAT, table entries (eight
// bytes each, user number then value, little-endian, filling slots 1-51 of
// the tables P C R D U K J A B in turn).
#include <cstdint>
#include <string>

#include "bbsdata/fields.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "bulletin/expand.h"
#include "console/console.h"
#include "failure/failure.h"
#include "fakes/fake_host.h"
#include "fuzz_input.h"
#include "stats/rank.h"
#include "support/run_state.h"

namespace {

std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | fuzz::ByteAt(bytes, at + i);
  return value;
}

void FillTables(std::string_view entries) {
  stats::ClearRankTables();
  std::size_t at = 0;
  for (stats::RankTable& table : stats::Tables().RankTables) {
    for (int slot = 1; slot <= stats::kOverflowSlot && at + 8 <= entries.size(); ++slot, at += 8) {
      table.slots[slot].user = Le32(entries, at);
      table.slots[slot].value = static_cast<std::int32_t>(Le32(entries, at + 4));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieces = fuzz::SplitInput<3>(data, size);
  fakes::FakeHost host;
  console::StartConsole();
  host.files.AddFile("/board/USERS.DAT", std::string(pieces[1]));
  testsupport::FreshRunState();
  bbsdata::WriteString(bbsdata::Board().SystemRecord.data(), bbsdata::kSystemRecordSize,
                       bbsdata::system_offset::kDataDir, "/board/");
  FillTables(pieces[2]);
  bbsdata::ClearUser();
  stats::ComputeRatios();

  try {
    bbsdata::OpenUserFile();
    std::string_view lines = pieces[0];
    while (!lines.empty()) {
      const std::size_t end = lines.find('\r');
      const text::ShortString line(lines.substr(0, end));
      const text::ShortString expanded = bulletin::ExpandLine(line);
      // Text without a "~" holds no code and is copied as it is.
      if (line.view().find('~') == std::string_view::npos && expanded != line) __builtin_trap();
      if (end == std::string_view::npos) break;
      lines.remove_prefix(end + 1);
    }
  } catch (const failure::RunStop&) {
    // A user record cut short ends the run (failure 100): a valid outcome.
  }
  bbsdata::CloseUserFile();
  return 0;
}
