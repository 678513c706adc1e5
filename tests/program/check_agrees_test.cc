// --check against the run, with the real binary over generated boards: for
// each board the check runs on one workspace and the run on an identical
// one, and the check's verdict, its count of bulletins written, where it
// says a run stops and its count of ranked users must be what the run did.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "driver/check.h"
#include "faults/real_run.h"

namespace driver {
namespace {

using faults::Workspace;

// One generated board and RunConfig, the same for both workspaces.
struct GeneratedBoard {
  std::string description;
  std::string run_config;
  bool short_conference_file = false;
  bool no_conference_file = false;
  bool strict = false;  // both with --strict
  int named = 0;        // pair lines that name a template and a bulletin
};

const char* const kConditions[] = {"s10", "s20&ca", "B5|CA", "C",  "C1",      "s30!fl",
                                   "%",   "^",      "",      "ca", "S20&!FL", "s200"};
const char* const kTemplates[] = {"TEMPLATES\\POST.TPL", "TEMPLATES\\CALL.TPL",
                                  "TEMPLATES\\NONE.TPL"};
const char* const kBulletins[] = {"BULLETIN\\A.TXT", "BULLETIN\\B.TXT", "bulletin\\c.txt",
                                  "NODIR\\D.TXT", "RUN.CFG"};

GeneratedBoard Generate(std::mt19937& random) {
  const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
  GeneratedBoard setup;
  setup.description = "[system]\nLevelRatio[30] = 2\n";
  const int users = pick(6);
  for (int i = 0; i < users; ++i) {
    setup.description += "[user]\nName = \"user " + std::to_string(i) +
                         "\"\nStatP = " + std::to_string(pick(100)) +
                         "\nStatC = " + std::to_string(pick(20)) +
                         "\nLevelS = " + std::to_string(5 + 10 * pick(4)) + "\n";
    if (pick(4) == 0) setup.description += "Excluded = yes\n";
    if (pick(3) == 0) setup.description += "LetterFlags = L\n";
  }
  setup.description +=
      "[conference]\nEntryAcs[A] = \"" + std::string(pick(2) ? "s20" : "!fl") + "\"\n";
  const int conference = pick(4);
  setup.short_conference_file = conference == 0;
  setup.no_conference_file = conference == 1;
  setup.strict = pick(3) == 0;
  setup.run_config = std::string(kConditions[pick(std::size(kConditions))]) + "\r\nBOARD\r\n";
  std::vector<std::string> written;
  const int pairs = 1 + pick(4);
  for (int i = 0; i < pairs; ++i) {
    if (pick(8) == 0) {
      setup.run_config += "TEMPLATES\\POST.TPL\tBULLETIN\\T.TXT\r\n";
      continue;
    }
    // Often a bulletin of an earlier pair as the template.
    const std::string template_name =
        !written.empty() && pick(3) == 0
            ? written[static_cast<std::size_t>(pick(static_cast<int>(written.size())))]
            : kTemplates[pick(std::size(kTemplates))];
    const std::string bulletin = pick(6) == 0 ? kBulletins[3 + pick(2)] : kBulletins[pick(3)];
    written.push_back(bulletin);
    ++setup.named;
    setup.run_config += template_name + " " + bulletin + "\r\n";
  }
  return setup;
}

void Prepare(const GeneratedBoard& setup, Workspace& w) {
  w.Write("RUN.CFG", setup.run_config);
  if (setup.no_conference_file) unlink(w.Path("BOARD/CONFRENC.DAT").c_str());
  if (setup.short_conference_file) w.Write("BOARD/CONFRENC.DAT", "short");
}

boardwriter::Board BoardOf(const std::string& description) {
  std::string error;
  boardwriter::Board board = boardwriter::ParseBoard(description, &error);
  EXPECT_EQ(error, "") << description;
  return board;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The number after `before` in text, or -1.
long NumberAfter(const std::string& text, const std::string& before);

// How many bulletins the check says a run writes; -1 when it says none.
long CheckWrites(const std::string& out) {
  const std::size_t result = out.find("Result: ");
  const std::size_t at = out.find("a run writes ", result == std::string::npos ? 0 : result);
  if (result == std::string::npos || at == std::string::npos) return -1;
  const std::string rest = out.substr(at + 13);
  if (rest.rfind("all ", 0) == 0) return std::strtol(rest.c_str() + 4, nullptr, 10);
  if (rest.rfind("the 1 ", 0) == 0) return 1;
  return std::strtol(rest.c_str(), nullptr, 10);
}

long NumberAfter(const std::string& text, const std::string& before) {
  const std::size_t at = text.find(before);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + before.size(), nullptr, 10);
}

TEST(CheckAgreesWithTheRunTest, OverGeneratedBoards) {
  std::mt19937 random(2112);
  // What the boards led to, so that the generator is seen to reach each.
  int clean_runs = 0, stops_at_a_pair = 0, stops_before_the_pairs = 0, earlier_templates = 0,
      strict_kept_all = 0;
  for (int board = 0; board < 40; ++board) {
    const GeneratedBoard setup = Generate(random);
    SCOPED_TRACE("board " + std::to_string(board) + ":\n" + setup.description + setup.run_config +
                 (setup.short_conference_file ? "(short CONFRENC.DAT)\n" : "") +
                 (setup.no_conference_file ? "(no CONFRENC.DAT)\n" : "") +
                 (setup.strict ? "(--strict)\n" : ""));
    Workspace checked(BoardOf(setup.description));
    Prepare(setup, checked);
    checked.TakeSnapshot();
    const faults::RunResult check = setup.strict ? checked.Run({"--check", "--strict", "RUN.CFG"})
                                                 : checked.Run({"--check", "RUN.CFG"});
    // The check writes nothing.
    checked.ExpectNothingLost();
    for (const char* name :
         {"BULLETIN/A.TXT", "BULLETIN/B.TXT", "BULLETIN/C.TXT", "BULLETIN/c.txt"}) {
      EXPECT_EQ(checked.Exists(name), checked.Previous(name).has_value()) << name;
    }

    Workspace ran(BoardOf(setup.description));
    Prepare(setup, ran);
    const faults::RunResult run = setup.strict
                                      ? ran.Run({"--strict", "--json", "TABLES.JSON", "RUN.CFG"})
                                      : ran.Run({"--json", "TABLES.JSON", "RUN.CFG"});
    const int created = Count(run.out, "Created: ") - Count(run.out, "Created: TABLES.JSON");
    const std::string both = check.out + "\n--- the run:\n" + run.out;

    // 0 exactly when the run ends 0 having written every bulletin named,
    // skipping no line (a Tab between the names).
    const bool clean = run.exit_code == 0 && created == setup.named &&
                       run.out.find(" skipped: ") == std::string::npos;
    clean_runs += clean;
    stops_at_a_pair += check.out.find("a run stops at line ") != std::string::npos;
    stops_before_the_pairs += check.out.find("Result: a run stops before") != std::string::npos;
    earlier_templates += check.out.find(", written earlier in the run") != std::string::npos;
    strict_kept_all += run.out.find("so no bulletin was replaced") != std::string::npos;
    EXPECT_EQ(check.exit_code, clean ? 0 : kCheckFoundProblems) << both;
    // As many as the run wrote (the check counts none when a run stops
    // before the pairs).
    EXPECT_EQ(CheckWrites(check.out),
              check.out.find("Result: a run stops before") != std::string::npos ? -1 : created)
        << both;
    // Where a run stops, with the failure it stops with.
    EXPECT_EQ(NumberAfter(check.out, ", with Runtime error "),
              NumberAfter(run.out, "Runtime error "))
        << both;
    // The ranked users, as the run's document counts them.
    const long ranked = NumberAfter(ran.Read("TABLES.JSON"), "\"ranked\": ");
    if (ranked >= 0) {
      const std::size_t at = check.out.find(" users in USERS.DAT: ");
      ASSERT_NE(at, std::string::npos) << both;
      EXPECT_EQ(NumberAfter(check.out.substr(at), "USERS.DAT: "), ranked) << both;
    }
  }
  EXPECT_GT(clean_runs, 0);
  EXPECT_GT(stops_at_a_pair, 0);
  EXPECT_GT(stops_before_the_pairs, 0);
  EXPECT_GT(earlier_templates, 0);
  EXPECT_GT(strict_kept_all, 0);
}

}  // namespace
}  // namespace driver
