// tnbul --since OLDFILE and --json FILE on the fake host: a board whose
// period tables are worked out by hand, OLDFILE equal to USERS.DAT,
// OLDFILE's failures, --check's lines about the period, and the document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardwriter/boardwriter.h"
#include "console/console.h"
#include "driver/run.h"
#include "fakes/fake_host.h"
#include "support/screen_cell.h"

namespace {

// OLDFILE: five users a week ago, and 700 bytes of a sixth record being
// written when it was copied (no record: gina, record 5, has no baseline).
constexpr char kOldBoard[] = R"(
[system]
DataDir = "/srv/bbs/"
[user]
Name = "alice"
StatP = 10
StatC = 5
StatD = 4
StatU = 2
StatK = 100
StatJ = 50
StatS = 30
[user]
Name = "bob"
StatP = 20
StatC = 10
StatD = 8
StatU = 4
StatK = 200
StatJ = 100
StatS = 60
[user]
Name = "carol"
StatP = 500
StatC = 5
[user]
Name = "erin"
StatP = 50
StatC = 40
StatD = 10
StatK = 40
[user]
Name = "frank"
StatP = 1
)";

// Today: alice and bob grew, slot 2 went to dave, erin's P and K were
// reset, frank is excluded, gina is new.
constexpr char kBoard[] = R"(
[system]
DataDir = "/srv/bbs/"
[user]
Name = "alice"
StatP = 25
StatC = 8
StatD = 10
StatU = 3
StatK = 150
StatJ = 60
StatS = 45
[user]
Name = "bob"
StatP = 24
StatC = 12
StatD = 8
StatU = 4
StatK = 260
StatJ = 100
StatS = 66
[user]
Name = "dave"
SecondName = "d\x84vid \"d\" o\\b"
StatP = 7
StatC = 2
StatD = 1
StatU = 1
StatK = 5
StatJ = 1
StatS = 2
[user]
Name = "erin"
StatP = 3
StatC = 45
StatD = 12
StatK = 30
[user]
Name = "frank"
StatP = 999
StatC = 1
StatusByte = 2
[user]
Name = "gina"
StatP = 9
StatC = 3
)";

// Each table's first five places, name and the table's own value.
std::string TableLine(char table, char field) {
  std::string line(1, table);
  line += ":";
  for (int place = 1; place <= 5; ++place) {
    const std::string nn = "0" + std::to_string(place);
    line += std::string(" ~") + table + "N" + nn + "=~" + table + field + nn;
  }
  return line + "\r\n";
}

class SinceTest : public ::testing::Test {
 protected:
  SinceTest() {
    driver::ResetRun();
    host_.files.AddFile("/srv/bbs/TARNOVEL.DAT", Bytes(kBoard, /*system=*/true));
    host_.files.AddFile("/srv/bbs/USERS.DAT", Bytes(kBoard, false));
    host_.files.AddFile("/srv/bbs/USERS.WEEK", Bytes(kOldBoard, false) + std::string(700, 'x'));
    // First, a code that names no table: the user the pass left, the last
    // record (gina), with the period's counters.
    std::string tables = "last ~XN00 ~XP00\r\n";
    for (const char* t : {"PP", "CC", "RR", "DD", "UU", "KK", "JJ", "AA", "BB"})
      tables += TableLine(t[0], t[1]);
    // The fields of place 1 of P (alice).
    tables += "alice ~PS01 ~PT01 ~PR01 ~PA01 ~PB01\r\n";
    host_.files.AddFile("/home/sysop/top.tpl", tables);
    host_.files.AddFile("/home/sysop/run.cfg", "\r\n/srv/bbs\r\ntop.tpl top.txt\r\n");
  }

  static std::string Bytes(const char* description, bool system) {
    std::string error;
    const boardwriter::Board board = boardwriter::ParseBoard(description, &error);
    EXPECT_EQ(error, "");
    return boardwriter::AsString(system ? board.system : board.users);
  }

  int Run(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "tnbul");
    return driver::RunProgram(static_cast<int>(arguments.size()), arguments.data());
  }

  std::string ScreenText() const {
    std::string text;
    for (int row = 1; row <= console::kRows; ++row) {
      std::string line;
      for (int column = 1; column <= console::kColumns; ++column)
        line.push_back(
            static_cast<char>(testsupport::CellAt(console::TheScreen(), column, row).character));
      text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return text;
  }

  fakes::FakeHost host_;
};

TEST_F(SinceTest, PeriodTablesWorkedOutByHand) {
  ASSERT_EQ(Run({"--since", "/srv/bbs/USERS.WEEK", "run.cfg"}), 0) << ScreenText();
  // alice +15 posts; gina new (9, no baseline past OLDFILE's last whole
  // record); dave's slot was carol's (500), so from zero; bob +4; erin's
  // 3 is below her 50, a reset: 3; frank (999) is excluded.
  EXPECT_EQ(host_.files.Contents("/home/sysop/TOP.TXT"),
            "last Gina 9\r\n"
            "P: Alice=15 Gina=9 Dave=7 Bob=4 Erin=3\r\n"
            // erin +5, alice and gina 3 each (the lower number first).
            "C: Erin=5 Alice=3 Gina=3 Bob=2 Dave=2\r\n"
            "R: Alice=5.00 Dave=3.50 Gina=3.00 Bob=2.00 Erin=0.60\r\n"
            "D: Alice=6 Erin=2 Dave=1 <none>=0 <none>=0\r\n"
            "U: Alice=1 Dave=1 <none>=0 <none>=0 <none>=0\r\n"
            // erin's K went from 40 to 30: reset, 30.
            "K: Bob=60 Alice=50 Erin=30 Dave=5 <none>=0\r\n"
            "J: Alice=10 Dave=1 <none>=0 <none>=0 <none>=0\r\n"
            "A: Alice=6.00 Dave=1.00 <none>=0.00 <none>=0.00 <none>=0.00\r\n"
            "B: Alice=5.00 Dave=5.00 <none>=0.00 <none>=0.00 <none>=0.00\r\n"
            "alice 15 5.00 5.00 6.00 5.00\r\n");
}

TEST_F(SinceTest, OldFileEqualToUsersDatRanksNobody) {
  ASSERT_EQ(Run({"--since", "/srv/bbs/USERS.DAT", "run.cfg"}), 0) << ScreenText();
  const std::string bulletin = host_.files.Contents("/home/sysop/TOP.TXT");
  EXPECT_NE(bulletin.find("P: <none>=0 <none>=0"), std::string::npos) << bulletin;
  // Every place of every table is empty: no name but the code's own.
  for (const char* name : {"Alice", "Bob", "Dave", "Erin", "Frank", "=1", "=2", "=3", "=4", "=5",
                           "=6", "=7", "=8", "=9"}) {
    EXPECT_EQ(bulletin.find(name), std::string::npos) << name << "\n" << bulletin;
  }
  EXPECT_EQ(bulletin.rfind("last Gina 0\r\n", 0), 0u) << bulletin;
}

TEST_F(SinceTest, WithoutSinceTheTablesAreTheLifetimeOnes) {
  ASSERT_EQ(Run({"run.cfg"}), 0) << ScreenText();
  const std::string bulletin = host_.files.Contents("/home/sysop/TOP.TXT");
  EXPECT_EQ(bulletin.substr(0, bulletin.find("\r\n", 20)),
            "last Gina 9\r\nP: Alice=25 Bob=24 Gina=9 Dave=7 Erin=3");
}

TEST_F(SinceTest, OldFileFailuresStopTheRunNamingIt) {
  struct Case {
    const char* name;
    const char* since;
    int exit_code;
    std::string shown;
  } cases[] = {
      {"missing", "/srv/bbs/USERS.GONE", 2,
       "File not found: /srv/bbs/USERS.GONE (/srv/bbs/USERS.GONE)"},
      {"no such directory", "/srv/old/USERS.WEEK", 3, "Path not found: /srv/old/USERS.WEEK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver::ResetRun();
    EXPECT_EQ(Run({"--since", c.since, "run.cfg"}), c.exit_code);
    const std::string screen = ScreenText();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_FALSE(host_.files.Exists("/home/sysop/TOP.TXT"));
  }
  // A read that fails: the number a failed read of USERS.DAT gives (161).
  driver::ResetRun();
  host_.files.FailReadsFrom("/srv/bbs/USERS.WEEK", 0, EIO);
  EXPECT_EQ(Run({"--since", "/srv/bbs/USERS.WEEK", "run.cfg"}), 161);
  EXPECT_NE(ScreenText().find("USERS.WEEK"), std::string::npos) << ScreenText();
}

TEST_F(SinceTest, CheckShowsThePeriodAndTheBaselineRecords) {
  host_.files.SetMtimeNs("/srv/bbs/USERS.WEEK", 1797827400LL * 1000000000LL);
  EXPECT_EQ(Run({"--check", "--since", "/srv/bbs/USERS.WEEK", "run.cfg"}), 0);
  // Off a terminal the report comes after the transcript, in whole lines.
  const std::string screen = host_.process.stdout_bytes;
  EXPECT_NE(screen.find("period: since /srv/bbs/USERS.WEEK (/srv/bbs/USERS.WEEK)"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("its 5 records are the baseline, last changed 2026-12-21T04:30:00Z"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("table P (posts): Alice with 15"), std::string::npos) << screen;
}

// The document of the same period, exactly: the head, each table's places
// in order without the empty ones, the ratios as number and text, names in
// name case and code page 437 made UTF-8 (84h is a-umlaut), quotes escaped.
TEST_F(SinceTest, JsonOfThePeriodTables) {
  host_.files.SetMtimeNs("/srv/bbs/USERS.WEEK", 1797827400LL * 1000000000LL);
  ASSERT_EQ(Run({"--json", "/home/sysop/top.json", "--since", "/srv/bbs/USERS.WEEK", "run.cfg"}), 0)
      << ScreenText();
  const std::string json = host_.files.Contents("/home/sysop/top.json");
  const std::string head =
      "{\n"
      "  \"format\": 1,\n"
      "  \"made\": \"2026-12-23T12:00\",\n"
      "  \"inclusion\": \"\",\n"
      "  \"users\": {\"read\": 6, \"ranked\": 5, \"excluded\": 1},\n"
      "  \"period\": {\"since\": \"/srv/bbs/USERS.WEEK\", \"baseline_records\": 5, "
      "\"baseline_changed\": \"2026-12-21T04:30:00Z\"},\n"
      "  \"tables\": [\n"
      "    {\"letter\": \"P\", \"ranks\": \"posts\", \"ratio\": false, \"places\": [\n"
      "      {\"place\": 1, \"user\": 1, \"name\": \"Alice\", \"real_name\": \"\", \"value\": "
      "15},\n"
      "      {\"place\": 2, \"user\": 6, \"name\": \"Gina\", \"real_name\": \"\", \"value\": 9},\n"
      "      {\"place\": 3, \"user\": 3, \"name\": \"Dave\", \"real_name\": "
      "\"D\xC3\xA4vid \\\"d\\\" O\\\\b\", \"value\": 7},\n"
      "      {\"place\": 4, \"user\": 2, \"name\": \"Bob\", \"real_name\": \"\", \"value\": 4},\n"
      "      {\"place\": 5, \"user\": 4, \"name\": \"Erin\", \"real_name\": \"\", \"value\": 3}\n"
      "    ]},\n";
  EXPECT_EQ(json.substr(0, head.size()), head);
  EXPECT_NE(json.find("    {\"letter\": \"R\", \"ranks\": \"posts per call\", \"ratio\": true, "
                      "\"places\": [\n"
                      "      {\"place\": 1, \"user\": 1, \"name\": \"Alice\", \"real_name\": \"\", "
                      "\"value\": 500, \"number\": 5.00, \"text\": \"5.00\"},\n"),
            std::string::npos)
      << json;
  // A table with two places, and the end of the document.
  EXPECT_NE(json.find("\"value\": 100, \"number\": 1.00, \"text\": \"1.00\"}\n    ]},\n"),
            std::string::npos)
      << json;
  EXPECT_EQ(json.substr(json.size() - 14), "\n    ]}\n  ]\n}\n");
  EXPECT_NE(ScreenText().find("Created: /home/sysop/top.json"), std::string::npos);
}

// "-": the document alone on standard output, the screen's transcript on
// standard error; a document that cannot be written stops the run.
TEST_F(SinceTest, JsonToStandardOutput) {
  ASSERT_EQ(Run({"--json", "-", "run.cfg"}), 0);
  EXPECT_EQ(host_.process.stdout_bytes.rfind("{\n  \"format\": 1,", 0), 0u)
      << host_.process.stdout_bytes;
  EXPECT_EQ(host_.process.stdout_bytes.substr(host_.process.stdout_bytes.size() - 4), "]\n}\n");
  EXPECT_NE(host_.process.stderr_bytes.find("Done."), std::string::npos);

  driver::ResetRun();
  host_.process.stdout_bytes.clear();
  host_.process.stdout_error = EPIPE;
  EXPECT_NE(Run({"--json", "-", "run.cfg"}), 0);
  EXPECT_NE(host_.process.stderr_bytes.find("Couldn't write the JSON document to standard output"),
            std::string::npos)
      << host_.process.stderr_bytes;
  EXPECT_NE(host_.process.stderr_bytes.find("Runtime error "), std::string::npos);
}

// The JSON file is written as a bulletin is: a failed commit whose
// temporary file cannot be removed names the file it leaves.
TEST_F(SinceTest, JsonFileLeftBehindIsNamed) {
  host_.files.FailNth(fakes::FakeFileSystem::Op::kRenameEntry, 2, EIO);  // top.txt, then the JSON
  host_.files.FailNth(fakes::FakeFileSystem::Op::kRemoveEntry, 1, EPERM);
  EXPECT_NE(Run({"--json", "/home/sysop/top.json", "run.cfg"}), 0);
  const std::string& out = host_.process.stdout_bytes;
  EXPECT_NE(out.find("Couldn't remove the temporary file"), std::string::npos) << out;
  EXPECT_NE(out.find("/home/sysop/.top.json.tnbul-"), std::string::npos) << out;
}

}  // namespace
