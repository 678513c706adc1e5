/*
 * Checks how the board's home directory is found and how the path helpers behind that search treat
 * edge cases. A search turns the values of TARNOVEL, TN and BBS, in that order, into directories
 * ending in a backslash and takes the first that holds TARNOVEL.DAT; if none does, it settles for
 * the program's own directory. The winner lands in Board().HomeDir, while the returned
 * HomeDirSearch lists the places tried up to it. Tests therefore set up the fake host's files and
 * variables first, then call FindHomeDir and compare both results.
 */
#include "bbsdata/homedir.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_host.h"
#include "support/run_state.h"

namespace bbsdata {
namespace {

// GoogleTest builds a new fixture for each test, so files, variables and call counts start over
// with every TEST_F.
class HomeDirTest : public ::testing::Test {
 protected:
  HomeDirTest() {
    host.environment.variables["TNBUL_DRIVE_C"] = "/srv/c";
    host.environment.variables["TNBUL_DRIVE_D"] = "/srv/d";
    host.environment.program_path = "/srv/c/bbs/util/tnbul";
    testsupport::FreshBoardState();
    // No test expects this value, so a search that failed to store its result would show up in the
    // comparison.
    Board().HomeDir = "stale";
  }

  // Replaces an earlier value too; FindHomeDir reads the variables on each call, so a test can
  // change one and search again.
  void Set(const std::string& name, const std::string& value) {
    host.environment.variables[name] = value;
  }

  fakes::FakeHost host;
};

TEST_F(HomeDirTest, FirstVariableWithTheSystemFileWins) {
  host.files.AddFile("/srv/c/bbs/TARNOVEL.DAT", "");
  host.files.AddFile("/srv/d/bbs/TARNOVEL.DAT", "");
  Set("TARNOVEL", "C:\\BBS");
  Set("TN", "D:\\BBS");
  Set("BBS", "D:\\BBS");
  FindHomeDir();
  EXPECT_EQ(Board().HomeDir.str(), "C:\\BBS\\");
}

// C:\OLD exists but lacks the file, and the unset TN leads to the root, which lacks it as well, so
// BBS is reached. Once TN also names a good directory it wins, because it comes before BBS.
TEST_F(HomeDirTest, LaterVariableWhenEarlierOnesFail) {
  host.files.AddDirectory("/srv/c/old");
  host.files.AddFile("/srv/d/bbs/TARNOVEL.DAT", "");
  Set("TARNOVEL", "C:\\OLD\\");
  Set("BBS", "D:\\BBS");
  FindHomeDir();
  EXPECT_EQ(Board().HomeDir.str(), "D:\\BBS\\");

  Set("TN", "d:\\bbs\\");  // found without regard to case, kept as written
  FindHomeDir();
  EXPECT_EQ(Board().HomeDir.str(), "d:\\bbs\\");
}

// An unset variable counts as empty text, which becomes "\" once the backslash is added. The root
// holds the file here, so the search ends at TARNOVEL and never gets to BBS, although D:\BBS would
// also qualify.
TEST_F(HomeDirTest, EmptyOrUnsetVariableTriesTheRoot) {
  host.files.AddFile("/TARNOVEL.DAT", "");
  host.files.AddFile("/srv/d/bbs/TARNOVEL.DAT", "");
  Set("BBS", "D:\\BBS");
  FindHomeDir();  // TARNOVEL unset
  EXPECT_EQ(Board().HomeDir.str(), "\\");
  Set("TARNOVEL", "");
  FindHomeDir();
  EXPECT_EQ(Board().HomeDir.str(), "\\");
}

// The fallback is accepted whether or not it holds TARNOVEL.DAT: adding the file there changes
// nothing. It keeps the host's own path form, ending in a slash.
TEST_F(HomeDirTest, FallsBackToTheProgramDirectoryUntested) {
  Set("TARNOVEL", "C:\\NONE");
  FindHomeDir();
  EXPECT_EQ(Board().HomeDir.str(), "/srv/c/bbs/util/");
  host.files.AddFile("/srv/c/bbs/util/TARNOVEL.DAT", "");
  FindHomeDir();
  EXPECT_EQ(Board().HomeDir.str(), "/srv/c/bbs/util/");
}

TEST_F(HomeDirTest, ValueTakenAsStoredWithItsTrailingSpace) {
  host.files.AddFile("/srv/c/bbs/TARNOVEL.DAT", "");
  Set("TARNOVEL", "C:\\BBS ");
  FindHomeDir();
  EXPECT_EQ(Board().HomeDir.str(), "/srv/c/bbs/util/");  // "C:\BBS \" names no directory

  host.files.AddFile("/srv/c/bbs /TARNOVEL.DAT", "");
  FindHomeDir();
  EXPECT_EQ(Board().HomeDir.str(), "C:\\BBS \\");
}

TEST_F(HomeDirTest, LongValueIsCutTo255) {
  Set("TARNOVEL", std::string(300, 'x'));
  Set("TN", std::string(254, 'y'));
  // The file really exists under the TN directory, so the miss comes from the length limit and not
  // from an absent file.
  host.files.AddFile("/home/sysop/" + std::string(254, 'y') + "/TARNOVEL.DAT", "");
  FindHomeDir();
  // 254 characters and the backslash leave no room for the file name, so the
  // candidate cannot hold the system file.
  EXPECT_EQ(Board().HomeDir.str(), "/srv/c/bbs/util/");
}

TEST_F(HomeDirTest, ProgramDir) {
  struct Case {
    const char* program_path;
    char separator;
    const char* dir;
  } cases[] = {
      {"/srv/c/bbs/util/tnbul", '/', "/srv/c/bbs/util/"},
      {"/tnbul", '/', "/"},
      {"tnbul", '/', ""},
      {"", '/', ""},
      // A Linux name may hold a backslash; a Windows path is cut at its last one.
      {"/srv/c/a\\b/tnbul", '/', "/srv/c/a\\b/"},
      {"C:\\BBS\\UTIL\\TNBUL.EXE", '\\', "C:\\BBS\\UTIL\\"},
      {"Z:\\tnbul.exe", '\\', "Z:\\"},
  };
  for (const Case& c : cases) {
    host.environment.program_path = c.program_path;
    host.environment.program_path_separator = c.separator;
    EXPECT_EQ(ProgramDir().str(), c.dir) << c.program_path;
  }
  // The last table row left the separator as a backslash; the path below needs the slash again.
  host.environment.program_path_separator = '/';
  // The directory part would be 302 characters, over the 255 a short string holds. The answer is
  // then empty, not a path cut short that could name some other directory.
  host.environment.program_path = "/" + std::string(300, 'p') + "/tnbul";
  EXPECT_EQ(ProgramDir().str(), "");
}

// Only a backslash counts as an ending, so "/srv/bbs/" still gets one. With 254 characters the
// added backslash fills the string; with 255 there is no room and the text comes back unchanged.
TEST(AddBackslashTest, Table) {
  const std::string x254(254, 'x');
  const std::string x255(255, 'x');
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"C:\\BBS", "C:\\BBS\\"},
      {"C:\\BBS\\", "C:\\BBS\\"},
      {"", "\\"},
      {"C:", "C:\\"},
      {"\\", "\\"},
      {"/srv/bbs/", "/srv/bbs/\\"},
      {x254, x254 + "\\"},
      {x255, x255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddBackslash(text::ShortString(c.in)).str(), c.out) << c.in;
  }
}

// Case is ignored and wildcards work in the file name, but directories, devices and names starting
// with a dot do not count as files. Q: fails because no drive variable maps it.
TEST_F(HomeDirTest, FileExistsFindsOnlyOrdinaryFiles) {
  host.files.AddFile("/srv/c/bbs/USERS.DAT", "");
  host.files.AddFile("/srv/c/bbs/.HIDDEN.DAT", "");
  host.files.AddDirectory("/srv/c/bbs/MSGS");
  host.files.AddDevice("/srv/c/bbs/PRN");
  const std::string long_dir = "/srv/c/" + std::string(90, 'l');
  host.files.AddFile(long_dir + "/T.DAT", "");
  struct Case {
    std::string name;
    bool exists;
  } cases[] = {
      {"C:\\BBS\\USERS.DAT", true},
      {"c:\\bbs\\users.dat", true},
      {"C:\\BBS\\U?ERS.DAT", true},
      {"C:\\BBS\\*.DAT", true},
      {"C:\\BBS\\X?ERS.DAT", false},
      {"C:\\BBS\\MSGS", false},
      {"C:\\BBS\\PRN", false},
      {"C:\\BBS\\.HIDDEN.DAT", false},
      {"C:\\BBS\\NONE.DAT", false},
      {"C:\\NONE\\USERS.DAT", false},
      {"Q:\\BBS\\USERS.DAT", false},
      {"C:\\BBS\\", false},
      {"", false},
      {"C:\\" + std::string(90, 'L') + "\\T.DAT", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(text::ShortString(c.name)), c.exists) << c.name;
  }
}

// A directory that comes up twice in one search is listed once and its answer reused. In the third
// row "C:\NONE" and "C:\NONE\" become the same text and the unset BBS adds the root, giving 2
// listings. The program directory adds none, since it is not tested.
TEST_F(HomeDirTest, EachDirectoryIsLookedAtOnce) {
  using Op = fakes::FakeFileSystem::Op;
  struct Case {
    const char* tarnovel;  // nullptr: unset
    const char* tn;
    const char* bbs;
    int listings;  // one per directory looked at: none holds TARNOVEL.DAT
  } cases[] = {
      {nullptr, nullptr, nullptr, 1},
      {"", nullptr, "\\", 1},
      {"C:\\NONE", "C:\\NONE\\", nullptr, 2},
      {"C:\\NONE", "\\", "c:\\none", 3},  // another spelling is another candidate
  };
  for (const Case& c : cases) {
    // Rows leave variables unset, so values from the row before must go; that also drops the drive
    // mappings, and C has to be put back.
    host.environment.variables.clear();
    host.environment.variables["TNBUL_DRIVE_C"] = "/srv/c";
    if (c.tarnovel != nullptr) Set("TARNOVEL", c.tarnovel);
    if (c.tn != nullptr) Set("TN", c.tn);
    if (c.bbs != nullptr) Set("BBS", c.bbs);
    // The fake's count runs on across rows, so only the difference belongs to this search.
    const int listings_before = host.files.Calls(Op::kScanDirectory);
    HomeDirSearch search = FindHomeDir();
    const char* values[] = {c.tarnovel, c.tn, c.bbs};
    std::string what;
    for (const char* value : values) {
      what += value == nullptr ? "(unset) " : std::string(value) + " ";
    }
    EXPECT_EQ(host.files.Calls(Op::kScanDirectory) - listings_before, c.listings) << what;
    // The places the report shows are all there, each with its answer.
    ASSERT_EQ(search.count, 4) << what;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(search.places[i].dir.str(),
                AddBackslash(text::ShortString(values[i] == nullptr ? "" : values[i])).str())
          << what;
      EXPECT_FALSE(search.places[i].holds_system_file) << what;
    }
    EXPECT_EQ(Board().HomeDir.str(), "/srv/c/bbs/util/");
  }
}

TEST_F(HomeDirTest, AnotherDirectoryAfterTheRootIsStillTested) {
  using Op = fakes::FakeFileSystem::Op;
  // The stored path matches the spelling of D:\BBS exactly, and the single listing counted below
  // is the root's, so this file is found without one.
  host.files.AddFile("/srv/d/BBS/TARNOVEL.DAT", "");
  Set("BBS", "D:\\BBS");
  const int listings_before = host.files.Calls(Op::kScanDirectory);
  HomeDirSearch search = FindHomeDir();
  EXPECT_EQ(host.files.Calls(Op::kScanDirectory) - listings_before, 1);  // the root, once
  ASSERT_EQ(search.count, 3);
  EXPECT_FALSE(search.places[1].holds_system_file);
  EXPECT_TRUE(search.places[2].holds_system_file);
  EXPECT_EQ(Board().HomeDir.str(), "D:\\BBS\\");
}

TEST_F(HomeDirTest, SearchAnswersWhatItTriedInOrder) {
  host.files.AddFile("/srv/d/bbs/TARNOVEL.DAT", "");
  Set("TN", "");
  Set("BBS", "D:\\BBS");
  HomeDirSearch search = FindHomeDir();
  // The list ends at the first hit: three places when BBS succeeds, four when the program
  // directory has to be added.
  ASSERT_EQ(search.count, 3);
  EXPECT_STREQ(search.places[0].variable, "TARNOVEL");
  EXPECT_FALSE(search.places[0].value.has_value());  // unset
  EXPECT_EQ(search.places[1].value, std::optional<std::string>(""));
  EXPECT_EQ(search.places[1].dir.str(), "\\");
  EXPECT_FALSE(search.places[1].holds_system_file);
  EXPECT_EQ(search.places[2].dir.str(), "D:\\BBS\\");
  EXPECT_TRUE(search.places[2].holds_system_file);

  Set("BBS", "D:\\NONE");
  search = FindHomeDir();
  ASSERT_EQ(search.count, 4);
  EXPECT_EQ(search.places[3].variable, nullptr);  // the program's own directory
  EXPECT_EQ(search.places[3].dir.str(), "/srv/c/bbs/util/");
  EXPECT_EQ(Board().HomeDir, search.places[3].dir);
}

}  // namespace

}  // namespace bbsdata
