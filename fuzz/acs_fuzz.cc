// The compiled evaluation of conditions against a straightforward reading
// of the language (acs_reference.h), for arbitrary condition strings,
// users, system records and conference records (CONFRENC.DAT on the fake
// disk, of any length).
//
// Input pieces: condition, user record, system record, conference file,
// clock and index (year, month, day, hour, minute, UserIndex bytes; a first
// byte 'N' leaves the conference file out), conference graph. A non-empty
// graph piece replaces the conference file by a board of 2 to 27 entries
// that name each other in chains and cycles (BoardFromGraph), and every
// entry's C is then asked as well as the condition.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acs/acs.h"
#include "acs/conference_file.h"
#include "acs_reference.h"
#include "bbsdata/fields.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "console/console.h"
#include "failure/failure.h"
#include "fakes/fake_host.h"
#include "fuzz_input.h"
#include "support/run_state.h"

namespace {

// Conference evaluations the literal reading may spend on one input; a
// board that needs more is left out (a cycle-rich one can need 27!).
constexpr long kReferenceBudget = 200000;

// Entry texts from the graph bytes: byte 0 gives the number of entries
// (2 to 27, from "@"); each further byte adds one piece to the current
// entry: a C naming any entry, a C naming one of the next three (chains),
// an operator or parenthesis, or a test; one test code ends the entry.
// Entries left without bytes name the next one, the last one S10.
std::string BoardFromGraph(std::string_view graph, std::string* letters) {
  const std::size_t entries = 2 + fuzz::ByteAt(graph, 0) % 26;
  std::string record(bbsdata::kConferenceRecordSize, '\0');
  std::size_t at = 1;
  for (std::size_t entry = 0; entry < entries; ++entry) {
    const char letter = static_cast<char>('@' + entry);
    letters->push_back(letter);
    std::string acs;
    bool ended = false;
    while (!ended && at < graph.size() && acs.size() < 56) {
      const std::uint8_t b = static_cast<std::uint8_t>(graph[at++]);
      const std::uint8_t v = b >> 2;
      switch (b & 3) {
        case 0:
          acs += "C";
          acs += static_cast<char>('@' + v % entries);
          break;
        case 1:
          acs += v & 1 ? "c" : "C";  // lower case names the same entry
          acs += static_cast<char>('@' + (entry + 1 + v % 3) % entries);
          break;
        case 2:
          acs += "|!&()|!&"[v % 8];
          break;
        default: {
          const int n = v >> 3;  // 0 to 7
          switch (v % 8) {
            case 0:
              acs += "S" + std::to_string(n * 40);
              break;
            case 1:
              acs += "GF";
              break;
            case 2:
              acs += "GM";
              break;
            case 3:
              acs += "U" + std::to_string(n % 4);
              break;
            case 4:
              acs += "Y" + std::to_string(n * 200);
              break;
            case 5:
              acs += n == 7 ? "%" : "RA";
              break;
            case 6:
              acs += n == 7 ? "^" : " EA";
              break;
            default:
              ended = true;
              break;
          }
        }
      }
    }
    if (at >= graph.size() && acs.empty()) {
      acs = entry + 1 < entries ? std::string("C") + static_cast<char>(letter + 1) : "S10";
    }
    const std::size_t offset = bbsdata::kConferenceEntrySize * entry;
    record[offset] = static_cast<char>(acs.size());
    record.replace(offset + 1, acs.size(), acs);
  }
  return record;
}

// Holds the compiled evaluation of one condition against the reading, for
// the fuzzed user and users made to meet the condition's numbers; false
// when the reading ran out of budget.
bool CheckCondition(const text::ShortString& condition,
                    std::optional<std::string_view> conference_file, long* budget) {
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
  const bbsdata::UserRecordBytes fuzzed = bbsdata::Board().CurrentUser;
  const std::int32_t fuzzed_index = bbsdata::Board().UserIndex;
  for (std::size_t variant = 0; variant <= numbers.size(); ++variant) {
    bbsdata::Board().CurrentUser = fuzzed;
    bbsdata::Board().UserIndex = fuzzed_index;
    if (variant > 0) {
      namespace uo = bbsdata::user_offset;
      const std::uint32_t n = numbers[variant - 1];
      for (std::size_t offset : {uo::kLevelS, uo::kLevelD, uo::kValueK, uo::kValueL}) {
        bbsdata::Board().CurrentUser[offset] = static_cast<std::uint8_t>(n);
      }
      bbsdata::WriteU16(bbsdata::Board().CurrentUser.data(), uo::kValueT,
                        static_cast<std::uint16_t>(n));
      bbsdata::Board().UserIndex = static_cast<std::int16_t>(n);
    }
    std::optional<bool> expected;  // nullopt: the reading stops the run
    try {
      expected = fuzz::ReferenceAcs(conference_file, budget).AcsOk(condition.view());
    } catch (const fuzz::ReferenceStop&) {
    } catch (const fuzz::ReferenceTooLong&) {
      // The compiled evaluation does no more work than the reading, but
      // there is nothing to compare it with.
      return false;
    }
    try {
      const acs::Subject subject{bbsdata::Board().CurrentUser, bbsdata::Board().UserIndex};
      const bool answer = acs::EvaluateAcs(compiled, subject);
      if (!expected || answer != *expected) __builtin_trap();
      // Compiled once, it answers the same again, and so do its copy for a
      // pass (once the conference answer is read) and AcsOk.
      if (acs::EvaluateAcs(compiled, subject) != answer) __builtin_trap();
      acs::CompiledAcs inlined;
      if (acs::InlineConferences(compiled, &inlined) &&
          acs::EvaluateAcs(inlined, subject) != answer) {
        __builtin_trap();
      }
      if (acs::AcsOk(condition) != answer) __builtin_trap();
    } catch (const failure::RunStop&) {
      // A conference file that cannot be read ends the run; so must the reading.
      if (expected) __builtin_trap();
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieces = fuzz::SplitInput<6>(data, size);
  fakes::FakeHost host;
  console::StartConsole();
  testsupport::FreshConditionState();

  fuzz::FillRecord(pieces[1], &bbsdata::Board().CurrentUser);
  fuzz::FillRecord(pieces[2], &bbsdata::Board().SystemRecord);
  // DataDir leads to the fuzzed conference file; the rest of the system
  // record (the level ratios) stays as fuzzed.
  bbsdata::WriteString(bbsdata::Board().SystemRecord.data(), bbsdata::kSystemRecordSize,
                       bbsdata::system_offset::kDataDir, "/board/");
  const std::string_view clock = pieces[4];
  std::optional<std::string_view> conference_file;
  std::string graph_board;
  std::string graph_letters;
  if (!pieces[5].empty()) {
    graph_board = BoardFromGraph(pieces[5], &graph_letters);
    host.files.AddFile("/board/CONFRENC.DAT", graph_board);
    conference_file = graph_board;
  } else if (fuzz::ByteAt(clock, 0) != 'N') {
    host.files.AddFile("/board/CONFRENC.DAT", std::string(pieces[3]));
    conference_file = pieces[3];
  }
  host.clock.today = {1980 + fuzz::ByteAt(clock, 1), fuzz::ByteAt(clock, 2) % 12 + 1,
                      fuzz::ByteAt(clock, 3) % 31 + 1};
  host.clock.now = {fuzz::ByteAt(clock, 4) % 24, fuzz::ByteAt(clock, 5) % 60};
  bbsdata::Board().UserIndex = fuzz::ByteAt(clock, 6) % 4;

  std::vector<text::ShortString> conditions{text::ShortString(pieces[0])};
  for (char letter : graph_letters) {
    conditions.push_back(text::ShortString(std::string("C") + letter));
  }
  // On a graph board, two more users of either sex and other levels.
  struct UserChange {
    char sex;
    std::uint8_t level;
    std::int32_t index;
  };
  std::vector<UserChange> changes{{0, 0, 0}};
  if (!graph_letters.empty()) changes.insert(changes.end(), {{'M', 100, 1}, {'F', 200, 2}});
  const bbsdata::UserRecordBytes fuzzed = bbsdata::Board().CurrentUser;
  const std::int32_t fuzzed_index = bbsdata::Board().UserIndex;
  long budget = kReferenceBudget;
  bool within_budget = true;
  for (const UserChange& change : changes) {
    for (const text::ShortString& condition : conditions) {
      if (!within_budget) break;
      bbsdata::Board().CurrentUser = fuzzed;
      bbsdata::Board().UserIndex = fuzzed_index;
      if (change.sex != 0) {
        bbsdata::Board().CurrentUser[bbsdata::user_offset::kSex] =
            static_cast<std::uint8_t>(change.sex);
        bbsdata::Board().CurrentUser[bbsdata::user_offset::kLevelS] = change.level;
        bbsdata::Board().UserIndex = change.index;
      }
      within_budget = CheckCondition(condition, conference_file, &budget);
    }
  }
  testsupport::ForgetConferenceRecord();
  return 0;
}
