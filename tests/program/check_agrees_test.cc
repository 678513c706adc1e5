// --check against the run, with the real binary over generated boards: for
// each board the check runs on one workspace and the run on an identical
// one, and the check's verdict, its count of bulletins written, where it
// says a run stops and its count of ranked users must be what the run did;
// the check's workspace must be left as it was, links and all.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/check.h"
#include "driver/command_line.h"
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
  bool strict = false;               // both with --strict
  int named = 0;                     // pair lines that name a template and a bulletin
  std::string since;                 // --since OLDFILE, or "" for none
  int since_kind = 0;                // what OLD.DAT is: see Prepare
  std::string json;                  // --json FILE of both, with check_json
  bool check_json = false;           // else the run's alone is TABLES.JSON
  bool read_only_new_files = false;  // both under umask 222
  int board_damage = 0;              // 1 a short TARNOVEL.DAT, 2 none, 3 no USERS.DAT
  int users_tail = 0;                // bytes of a cut record after USERS.DAT's last whole one
  int odd_earlier_templates = 0;     // templates that an earlier pair's odd bulletin names
};

const char* const kConditions[] = {"s10", "s20&ca", "B5|CA",  "C",           "C1",      "s30!fl",
                                   "%",   "^",      "",       "ca",          "S20&!FL", "s200",
                                   "CB",  "!C",     "s10|cb", "(s10|fl)&ca", "~PN01",   "s10 & ca"};
// Templates, and names an earlier pair's bulletin may have made one of: a
// pattern, a link, a device, a dot-file, a file written through a link; the
// RunConfig and USERS.DAT; a name on a drive no variable maps.
const char* const kTemplates[] = {"TEMPLATES\\POST.TPL",
                                  "TEMPLATES\\CALL.TPL",
                                  "TEMPLATES\\NONE.TPL",
                                  "TEMPLATES\\CODES.TPL",
                                  "BULLETIN\\*.TXT",
                                  "BULLETIN\\?.TXT",
                                  "BULLETIN\\LINK.TXT",
                                  "BULLETIN\\NULL.TXT",
                                  "BULLETIN\\.H.TXT",
                                  "TEMPLATES\\E.TXT",
                                  "RUN.CFG",
                                  "BOARD\\USERS.DAT",
                                  "Z:\\POST.TPL"};
const char* const kBulletins[] = {"BULLETIN\\A.TXT", "BULLETIN\\B.TXT", "bulletin\\c.txt"};
// Bulletins a sysop's board also has: missing directories, files of the run,
// links (to a file, into a directory, dangling, a loop), a directory, a
// device, a dot-file, a wildcard, a template, a very long name, a drive no
// variable maps.
const char* const kOddBulletins[] = {"NODIR\\D.TXT",
                                     "RUN.CFG",
                                     "BOARD\\USERS.DAT",
                                     "BOARD\\CONFRENC.DAT",
                                     "BOARD\\TARNOVEL.DAT",
                                     "BULLETIN\\NULL.TXT",
                                     "BULLETIN\\.H.TXT",
                                     "BULLETIN\\*.TXT",
                                     "BULLETIN\\LINK.TXT",
                                     "BULLETIN\\LOOP.TXT",
                                     "BULLETIN\\SUB.TXT",
                                     "BULLETIN\\GONE.TXT",
                                     "BULLETIN\\TODIR\\E.TXT",
                                     "TEMPLATES\\POST.TPL",
                                     "OLD.DAT",
                                     "LONG",
                                     "Z:\\Z.TXT"};
// --json FILE: mostly one that works, so that the ranked count is compared.
const char* const kJsonFiles[] = {"TABLES.JSON", "TABLES.JSON",        "TABLES.JSON",
                                  "-",           "NODIR\\X.JSON",      "BOARD\\TARNOVEL.DAT",
                                  "RUN.CFG",     "BULLETIN",           "BULLETIN\\A.TXT",
                                  "OLD.DAT",     "BULLETIN\\NULL.TXT", "BULLETIN\\LOOP.TXT"};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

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
  setup.read_only_new_files = pick(8) == 0;
  if (pick(4) == 0) setup.users_tail = 1 + pick(200);
  // Now and then a board file cut short or gone.
  setup.board_damage = pick(20) == 0 ? 1 + pick(3) : 0;
  // OLD.DAT: 0 a copy of USERS.DAT, 1 shorter, 2 longer, 3 absent; or
  // --since names USERS.DAT itself, or a directory.
  const int since = pick(9);
  if (since < 4) {
    setup.since = "OLD.DAT";
    setup.since_kind = since;
  } else if (since == 4) {
    setup.since = "BOARD\\USERS.DAT";
  } else if (since == 5) {
    setup.since = "BULLETIN";
  }
  setup.json = kJsonFiles[pick(std::size(kJsonFiles))];
  setup.check_json = pick(2) == 0;

  // Each line spelt as a sysop might: blanks around and between the names,
  // lower case; line ends of one kind or mixed, the last one perhaps missing.
  const char* const ends[] = {"\r\n", "\n", "\r"};
  const int end_kind = pick(4);
  const auto end_of_line = [&]() -> std::string { return ends[end_kind < 3 ? end_kind : pick(3)]; };
  const auto blanks = [&](int most) {
    return std::string(static_cast<std::size_t>(pick(most + 1)), ' ');
  };
  // Line 2: the board's directory, in other spellings, empty (then
  // TARNOVEL=, set to it) or one that is not there.
  const char* const homes[] = {"BOARD", "BOARD", "BOARD", " board ", "", "NOBOARD"};
  std::vector<std::string> lines = {kConditions[pick(std::size(kConditions))],
                                    homes[pick(std::size(homes))]};
  std::vector<std::string> written;
  std::vector<bool> written_odd;
  const int pairs = 1 + pick(6);
  for (int i = 0; i < pairs; ++i) {
    switch (pick(12)) {
      case 0:  // a Tab between the names: no pair
        lines.push_back("TEMPLATES\\POST.TPL\tBULLETIN\\T.TXT");
        continue;
      case 1:  // a template alone: no pair
        lines.push_back(blanks(2) + "TEMPLATES\\CALL.TPL" + blanks(2));
        continue;
      case 2:
        lines.push_back(pick(2) ? "" : blanks(3) + "; TEMPLATES\\POST.TPL BULLETIN\\A.TXT");
        continue;
      case 3:  // a Tab in front is part of the template's name
        lines.push_back("\tTEMPLATES\\POST.TPL BULLETIN\\B.TXT");
        ++setup.named;
        continue;
      default:
        break;
    }
    // Often a bulletin of an earlier pair as the template.
    std::string template_name = kTemplates[pick(pick(2) ? 4 : std::size(kTemplates))];
    if (!written.empty() && pick(2) == 0) {
      const auto earlier = static_cast<std::size_t>(pick(static_cast<int>(written.size())));
      template_name = written[earlier];
      setup.odd_earlier_templates += written_odd[earlier];
    }
    const bool odd = pick(3) == 0;
    std::string bulletin = odd ? kOddBulletins[pick(std::size(kOddBulletins))]
                               : kBulletins[pick(std::size(kBulletins))];
    // Cut at 255 characters by the reader, the rest of the line dropped.
    if (bulletin == "LONG") bulletin = "BULLETIN\\" + std::string(300, 'L') + " B";
    if (bulletin.size() < 255) {
      written.push_back(bulletin);
      written_odd.push_back(odd);
    }
    ++setup.named;
    lines.push_back(blanks(2) + (pick(2) ? template_name : Lower(template_name)) + " " + blanks(2) +
                    bulletin + blanks(1));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    setup.run_config += lines[i];
    if (i + 1 < lines.size() || pick(3) != 0) setup.run_config += end_of_line();
  }
  return setup;
}

// The fixtures every board has, the same in both workspaces.
void Prepare(const GeneratedBoard& setup, Workspace& w) {
  w.Write("RUN.CFG", setup.run_config);
  if (setup.no_conference_file) unlink(w.Path("BOARD/CONFRENC.DAT").c_str());
  if (setup.short_conference_file) w.Write("BOARD/CONFRENC.DAT", "short");
  std::string users = w.Read("BOARD/USERS.DAT");
  if (setup.board_damage == 1) w.Write("BOARD/TARNOVEL.DAT", "short");
  if (setup.board_damage == 2) unlink(w.Path("BOARD/TARNOVEL.DAT").c_str());
  if (setup.board_damage == 3) unlink(w.Path("BOARD/USERS.DAT").c_str());
  if (setup.users_tail > 0 && setup.board_damage != 3) {
    w.Write("BOARD/USERS.DAT",
            users + std::string(static_cast<std::size_t>(setup.users_tail), 'u'));
  }
  if (setup.since == "OLD.DAT") {
    if (setup.since_kind == 0) w.Write("OLD.DAT", users);
    if (setup.since_kind == 1) w.Write("OLD.DAT", users.substr(0, users.size() / 2));
    if (setup.since_kind == 2) w.Write("OLD.DAT", users + users);
  }
  w.Write("TEMPLATES/CODES.TPL",
          "~PN01{10|~PP01}05 ~TN51 ~CC00 ~PX01 ~XN01 ~AT01 ~SN9\r\n~BB02~RR03\r\n~DN0");
  EXPECT_EQ(symlink("/dev/null", w.Path("BULLETIN/NULL.TXT").c_str()), 0);
  EXPECT_EQ(symlink("A.TXT", w.Path("BULLETIN/LINK.TXT").c_str()), 0);
  EXPECT_EQ(symlink("LOOP.TXT", w.Path("BULLETIN/LOOP.TXT").c_str()), 0);
  EXPECT_EQ(symlink("../NODIR/GONE.TXT", w.Path("BULLETIN/GONE.TXT").c_str()), 0);
  EXPECT_EQ(symlink("../TEMPLATES", w.Path("BULLETIN/TODIR").c_str()), 0);
  EXPECT_EQ(mkdir(w.Path("BULLETIN/SUB.TXT").c_str(), 0755), 0);
}

// What a directory tree holds, links not followed: the check must leave it so.
void ListTree(const std::string& dir, const std::string& shown,
              std::map<std::string, std::string>* tree) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    std::string& what = (*tree)[shown + name];
    if (S_ISDIR(info.st_mode)) {
      what = "directory";
      ListTree(path, shown + name + "/", tree);
    } else if (S_ISLNK(info.st_mode)) {
      char target[4096];
      const ssize_t n = readlink(path.c_str(), target, sizeof target);
      what = "link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    } else if (S_ISREG(info.st_mode)) {
      std::ifstream file(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      what = "file " + bytes.str();
    } else {
      what = "other";
    }
  }
}

std::map<std::string, std::string> TreeOf(const Workspace& w) {
  std::map<std::string, std::string> tree;
  ListTree(w.dir(), "", &tree);
  return tree;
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
long NumberAfter(const std::string& text, const std::string& before) {
  const std::size_t at = text.find(before);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + before.size(), nullptr, 10);
}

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

// The RunConfig with its line ends shown.
std::string Shown(const std::string& text) {
  std::string shown;
  for (char c : text)
    shown += c == '\r'   ? std::string("<CR>")
             : c == '\n' ? std::string("<LF>\n")
                         : std::string(1, c);
  return shown;
}

// The host name of a DOS name of the workspace.
std::string HostName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// The arguments of a run of the board, with the check's in front.
std::vector<std::string> Arguments(const GeneratedBoard& setup, bool check) {
  std::vector<std::string> arguments;
  if (check) arguments.push_back("--check");
  if (setup.strict) arguments.push_back("--strict");
  if (!setup.since.empty()) arguments.insert(arguments.end(), {"--since", setup.since});
  if (setup.check_json) {
    arguments.insert(arguments.end(), {"--json", setup.json});
  } else if (!check) {
    // The run's document has the ranked count to compare.
    arguments.insert(arguments.end(), {"--json", "TABLES.JSON"});
  }
  arguments.push_back("RUN.CFG");
  return arguments;
}

// What the check and the run of one board showed.
struct Observed {
  std::string check_screen;
  std::string run_screen;
  int check_exit = -1;
  int run_exit = -1;
  bool clean = false;   // the run ended 0 having written every bulletin named
  bool ranked = false;  // the ranked count was compared
};

// Runs the check on one workspace and the run on an identical one, and
// expects the check to have told what the run did.
Observed CheckAgainstRun(const GeneratedBoard& setup) {
  Observed seen;
  Workspace checked(BoardOf(setup.description));
  Prepare(setup, checked);
  checked.TakeSnapshot();
  const std::map<std::string, std::string> before = TreeOf(checked);
  const std::string umask = setup.read_only_new_files ? "umask 222" : "";
  const faults::RunResult check = checked.Run(Arguments(setup, true), false, {}, umask);
  // The check writes nothing.
  checked.ExpectNothingLost();
  EXPECT_TRUE(TreeOf(checked) == before) << check.out;

  Workspace ran(BoardOf(setup.description));
  Prepare(setup, ran);
  const faults::RunResult run = ran.Run(Arguments(setup, false), false, {}, umask);
  // With "--json -" the screen goes to standard error.
  const std::string json = setup.check_json ? setup.json : "TABLES.JSON";
  const bool json_out = json == "-";
  seen.run_screen = json_out ? run.err : run.out;
  seen.check_screen = json_out ? check.err : check.out;
  seen.check_exit = check.exit_code;
  seen.run_exit = run.exit_code;
  const std::string& run_screen = seen.run_screen;
  const std::string& check_screen = seen.check_screen;
  // The document is the last file a run makes, once every bulletin is.
  const std::size_t last_created = run_screen.rfind("Created: ");
  const bool json_created =
      !json_out && (run.exit_code == 0 || run.exit_code == kStrictExitCode) &&
      last_created != std::string::npos &&
      run_screen.compare(last_created, 9 + json.size() + 1, "Created: " + json + "\n") == 0;
  const int created = Count(run_screen, "Created: ") - (json_created ? 1 : 0);
  const std::string both = check_screen + "\n--- the run:\n" + run_screen;

  // 0 exactly when the run ends 0 having written every bulletin named,
  // skipping no line (a Tab between the names).
  seen.clean = run.exit_code == 0 && created == setup.named &&
               run_screen.find(" skipped: ") == std::string::npos;
  EXPECT_EQ(check.exit_code, seen.clean ? 0 : kCheckFoundProblems) << both;
  // As many as the run wrote (the check counts none when a run stops
  // before the pairs).
  EXPECT_EQ(CheckWrites(check_screen),
            check_screen.find("Result: a run stops before") != std::string::npos ? -1 : created)
      << both;
  // Where a run stops, with the failure it stops with.
  EXPECT_EQ(NumberAfter(check_screen, ", with Runtime error "),
            NumberAfter(run_screen, "Runtime error "))
      << both;
  // The ranked users, as the run's document counts them.
  const std::string document = json_out       ? run.out
                               : json_created ? ran.Read(HostName(json))
                                              : std::string();
  const long ranked = NumberAfter(document, "\"ranked\": ");
  if (ranked >= 0) {
    seen.ranked = true;
    const std::size_t at = check_screen.find(" users in USERS.DAT: ");
    EXPECT_NE(at, std::string::npos) << both;
    if (at != std::string::npos) {
      EXPECT_EQ(NumberAfter(check_screen.substr(at), "USERS.DAT: "), ranked) << both;
    }
  }
  return seen;
}

// Bulletins of earlier pairs as later templates, where the run decides by
// what the write left: an ordinary file found and opened by name.
TEST(CheckAgreesWithTheRunTest, TemplatesThatEarlierPairsWrite) {
  struct Case {
    const char* what;
    const char* pairs;
    int check_exit;
    bool read_only_new_files = false;
  };
  const Case cases[] = {
      {"a device stays a device, no template",
       "TEMPLATES\\POST.TPL BULLETIN\\NULL.TXT\r\nBULLETIN\\NULL.TXT BULLETIN\\B.TXT\r\n", 10},
      {"a dot-file is never found",
       "TEMPLATES\\POST.TPL BULLETIN\\.H.TXT\r\nBULLETIN\\.H.TXT BULLETIN\\B.TXT\r\n", 10},
      {"a pattern finds the bulletin, but opening it by that name fails",
       "TEMPLATES\\POST.TPL BULLETIN\\A.TXT\r\nBULLETIN\\?.TXT BULLETIN\\B.TXT\r\n", 10},
      {"a bulletin named by a pattern is that very name",
       "TEMPLATES\\POST.TPL BULLETIN\\*.TXT\r\nBULLETIN\\*.TXT BULLETIN\\B.TXT\r\n", 0},
      {"a dangling link the earlier bulletin fills",
       "TEMPLATES\\POST.TPL BULLETIN\\LINK.TXT\r\nBULLETIN\\A.TXT BULLETIN\\B.TXT\r\n"
       "bulletin\\link.txt BULLETIN\\C.TXT\r\n",
       0},
      {"written through a link to another directory",
       "TEMPLATES\\POST.TPL BULLETIN\\TODIR\\E.TXT\r\nTEMPLATES\\E.TXT BULLETIN\\B.TXT\r\n", 0},
      {"a new bulletin is read-only under umask 222, so a later pair cannot replace it",
       "TEMPLATES\\POST.TPL BULLETIN\\A.TXT\r\nTEMPLATES\\CALL.TPL BULLETIN\\A.TXT\r\n", 10, true},
      {"a read-only new bulletin still reads as a template",
       "TEMPLATES\\POST.TPL BULLETIN\\A.TXT\r\nBULLETIN\\A.TXT BULLETIN\\B.TXT\r\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneratedBoard setup;
    setup.description = faults::kBoardDescription;
    setup.run_config = std::string("s10\r\nBOARD\r\n") + c.pairs;
    setup.named = Count(c.pairs, "\r\n");
    setup.read_only_new_files = c.read_only_new_files;
    const Observed seen = CheckAgainstRun(setup);
    EXPECT_EQ(seen.check_exit, c.check_exit) << seen.check_screen;
  }
}

TEST(CheckAgreesWithTheRunTest, OverGeneratedBoards) {
  std::mt19937 random(2112);
  // What the boards led to, so that the generator is seen to reach each.
  int clean_runs = 0, stops_at_a_pair = 0, stops_before_the_pairs = 0, earlier_templates = 0,
      strict_kept_all = 0, json_stops = 0, since_read = 0, cut_users = 0, skipped_lines = 0,
      missing_templates = 0, runs_on_links = 0, odd_earlier_templates = 0, ranked_compared = 0,
      read_only_refused = 0;
  for (int board = 0; board < 300; ++board) {
    const GeneratedBoard setup = Generate(random);
    odd_earlier_templates += setup.odd_earlier_templates;
    std::string arguments;
    for (const std::string& a : Arguments(setup, false)) arguments += " " + a;
    SCOPED_TRACE("board " + std::to_string(board) + ":\n" + setup.description +
                 Shown(setup.run_config) + "\n" +
                 (setup.short_conference_file ? "(short CONFRENC.DAT)\n" : "") +
                 (setup.no_conference_file ? "(no CONFRENC.DAT)\n" : "") +
                 (setup.read_only_new_files ? "(umask 222)\n" : "") + "(board damage " +
                 std::to_string(setup.board_damage) + ")\n(USERS.DAT with " +
                 std::to_string(setup.users_tail) + " bytes cut)\n" + "(OLD.DAT " +
                 std::to_string(setup.since_kind) + ")\n(run:" + arguments +
                 (setup.check_json ? ", the check with --json too)\n" : ")\n"));
    const Observed seen = CheckAgainstRun(setup);
    const std::string& run_screen = seen.run_screen;
    const std::string& check_screen = seen.check_screen;
    clean_runs += seen.clean;
    read_only_refused +=
        setup.read_only_new_files && check_screen.find(" is read-only; ") != std::string::npos;
    ranked_compared += seen.ranked;
    stops_at_a_pair += check_screen.find("a run stops at line ") != std::string::npos;
    stops_before_the_pairs += check_screen.find("Result: a run stops before") != std::string::npos;
    earlier_templates += check_screen.find(", written earlier in the run") != std::string::npos;
    strict_kept_all += run_screen.find("so no bulletin was replaced") != std::string::npos;
    json_stops += check_screen.find("a run stops writing the JSON file") != std::string::npos;
    since_read += check_screen.find("the baseline, last changed") != std::string::npos;
    cut_users += setup.users_tail > 0 && seen.run_exit == 0;
    skipped_lines += run_screen.find(" skipped: ") != std::string::npos;
    missing_templates += run_screen.find(" not found (") != std::string::npos;
    runs_on_links +=
        seen.run_exit == 0 && (setup.run_config.find("LINK.TXT") != std::string::npos ||
                               setup.run_config.find("TODIR") != std::string::npos);
  }
  EXPECT_GT(clean_runs, 0);
  EXPECT_GT(stops_at_a_pair, 0);
  EXPECT_GT(stops_before_the_pairs, 0);
  EXPECT_GT(earlier_templates, 0);
  EXPECT_GT(strict_kept_all, 0);
  EXPECT_GT(json_stops, 0);
  EXPECT_GT(since_read, 0);
  EXPECT_GT(cut_users, 0);
  EXPECT_GT(skipped_lines, 0);
  EXPECT_GT(missing_templates, 0);
  EXPECT_GT(runs_on_links, 0);
  EXPECT_GT(odd_earlier_templates, 0);
  EXPECT_GT(ranked_compared, 0);
  EXPECT_GT(read_only_refused, 0);
}

}  // namespace
}  // namespace driver
