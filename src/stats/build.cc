#include "stats/build.h"

#include <cmath>
#include <cstdint>

#include "acs/acs.h"
#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/userfile.h"
#include "console/console.h"
#include "console/help_screen.h"
#include "console/pipe_writer.h"
#include "stats/rank.h"
#include "text/text.h"

namespace stats {

namespace {

constexpr std::uint8_t kProgressColumn = 22;
constexpr std::uint8_t kProgressRow = 7;
// The notice and contact lines fill the box from column 3 to column 79.
constexpr std::int16_t kBoxTextWidth = 77;

text::ShortString Repeated(std::uint8_t c, int count) {
  text::ShortString s;
  for (int i = 0; i < count; ++i) s.push_back(c);
  return s;
}

// Round((done / total) x 100), halves away from zero; never above 100.
std::int32_t PercentDone(std::uint32_t done, std::uint32_t total) {
  return static_cast<std::int32_t>(
      std::round(static_cast<double>(done) / static_cast<double>(total) * 100.0));
}

}  // namespace

void ShowBanner() {
  console::ClearScreen();
  // Each of the first five texts is exactly 80 visible cells, so the cursor
  // wraps to the next row by itself.
  console::WritePiped("|16|09" + Repeated(0xDC, 79) + "|01\xDC");
  console::WritePiped("|17|09\xB2 |15TNBUL v1.00 - Tarnovel Top Users Bulletin Generator" +
                      Repeated(' ', 26) + "|16|08\xDB");
  console::WritePiped("|17|09\xB1 |09" + text::PadRight(console::kNoticeLine, ' ', kBoxTextWidth) +
                      "|16|08\xDB");
  console::WritePiped("|17|09\xB0 |07" + text::PadRight(console::kContactLine, ' ', kBoxTextWidth) +
                      "|16|08\xDB");
  console::WritePiped("|16|01\xDF|08" + Repeated(0xDF, 79));
  console::WritePiped("\r\n");
  console::WritePiped("|07Building statistics |08[   |07%|08]");
}

void BuildStatistics(const text::ShortString& inclusion_acs) {
  ShowBanner();
  // 32-bit index and user numbers: a board of more than 65,535 users is
  // visited to its last record, each user ranked under its true number.
  const std::uint32_t count = bbsdata::UserRecordCount();
  for (std::uint32_t index = 0; index < count; ++index) {
    bbsdata::LoadUser(static_cast<std::int32_t>(index));
    console::WritePipedAt(
        kProgressColumn, kProgressRow,
        "|15" + text::PadLeft(text::IntToStr(PercentDone(index + 1, count)), ' ', 3));
    ComputeRatios();
    const bbsdata::UserRecordBytes& user = bbsdata::CurrentUser;
    if ((bbsdata::StatusByte(user) & bbsdata::kStatusExcluded) != 0) continue;
    if (!acs::AcsOk(inclusion_acs)) continue;
    // The nine tables in their fixed order.
    const std::uint32_t number = index + 1;
    InsertRanked(*TableForLetter('P'), bbsdata::StatP(user), number);
    InsertRanked(*TableForLetter('C'), bbsdata::StatC(user), number);
    InsertRanked(*TableForLetter('R'), RatioR, number);
    InsertRanked(*TableForLetter('D'), bbsdata::StatD(user), number);
    InsertRanked(*TableForLetter('U'), bbsdata::StatU(user), number);
    InsertRanked(*TableForLetter('K'), bbsdata::StatK(user), number);
    InsertRanked(*TableForLetter('J'), bbsdata::StatJ(user), number);
    InsertRanked(*TableForLetter('A'), RatioA, number);
    InsertRanked(*TableForLetter('B'), RatioB, number);
  }
}

}  // namespace stats
