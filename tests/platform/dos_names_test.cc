#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "fakes/fake_host.h"
#include "platform/failure_numbers.h"

namespace platform {
namespace {

using Op = fakes::FakeFileSystem::Op;

class DosNamesTest : public ::testing::Test {
 protected:
  // The host path a name resolves to, or "#N" for failure number N.
  std::string Existing(std::string_view dos_name) {
    std::string host_path;
    std::uint8_t failure = ResolveExisting(dos_name, &host_path);
    return failure == 0 ? host_path : "#" + std::to_string(failure);
  }
  std::string ForCreate(std::string_view dos_name) {
    std::string host_path;
    std::uint8_t failure = ResolveForCreate(dos_name, &host_path);
    return failure == 0 ? host_path : "#" + std::to_string(failure);
  }

  fakes::FakeHost host;
};

TEST_F(DosNamesTest, ResolvesWithoutRegardToCase) {
  host.files.AddFile("/home/sysop/run.cfg", "");
  host.files.AddFile("/home/sysop/bbs/Data/USERS.dat", "");
  struct Case {
    const char* dos_name;
    const char* host_path;
  } cases[] = {
      {"RUN.CFG", "run.cfg"},
      {"run.cfg", "run.cfg"},
      {"BBS\\DATA\\USERS.DAT", "bbs/Data/USERS.dat"},
      {"/HOME/SYSOP/BBS/", "/home/sysop/bbs"},
      {"\\HOME\\SYSOP\\BBS\\DATA\\USERS.DAT", "/home/sysop/bbs/Data/USERS.dat"},
      {"\\\\HOME//SYSOP\\\\RUN.CFG", "/home/sysop/run.cfg"},  // empty components
      {"\\home\\sysop\\bbs\\..\\RUN.CFG", "/home/sysop/bbs/../run.cfg"},
      {".\\RUN.CFG", "./run.cfg"},
      {"\\", "/"},
      {"", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Existing(c.dos_name), c.host_path) << c.dos_name;
  }
}

TEST_F(DosNamesTest, ExactMatchWinsElseSmallestVariant) {
  host.files.AddFile("/d/users.dat", "lower");
  host.files.AddFile("/d/Users.dat", "mixed");
  host.files.AddFile("/d/USERS.DAT", "upper");
  host.files.AddFile("/e/run.Cfg", "");
  host.files.AddFile("/e/Run.cfg", "");
  host.files.AddFile("/e/rUN.CFG", "");
  EXPECT_EQ(Existing("/d/users.dat"), "/d/users.dat");
  EXPECT_EQ(Existing("/d/Users.dat"), "/d/Users.dat");
  EXPECT_EQ(Existing("/d/USERS.DAT"), "/d/USERS.DAT");
  EXPECT_EQ(Existing("/d/USERS.dat"), "/d/USERS.DAT");  // "USERS.DAT" < "Users.dat" < ...
  EXPECT_EQ(Existing("/e/RUN.CFG"), "/e/Run.cfg");
  EXPECT_EQ(Existing("/E/RUN.CFG"), "/e/Run.cfg");  // directories are matched the same way
}

TEST_F(DosNamesTest, DriveLettersMapThroughTheEnvironment) {
  host.environment.variables["TNBUL_DRIVE_C"] = "/srv/c";
  host.environment.variables["TNBUL_DRIVE_E"] = "";
  host.files.AddFile("/srv/c/bbs/data/USERS.DAT", "");
  EXPECT_EQ(Existing("C:\\BBS\\DATA\\USERS.DAT"), "/srv/c/bbs/data/USERS.DAT");
  EXPECT_EQ(Existing("c:\\bbs\\data\\users.dat"), "/srv/c/bbs/data/USERS.DAT");
  EXPECT_EQ(Existing("C:BBS\\DATA\\USERS.DAT"), "/srv/c/bbs/data/USERS.DAT");
  EXPECT_EQ(Existing("C:\\"), "/srv/c");
  EXPECT_EQ(Existing("D:\\BBS\\DATA\\USERS.DAT"), "#3");
  EXPECT_EQ(Existing("E:\\USERS.DAT"), "#3");  // set to nothing counts as unmapped
  EXPECT_EQ(ForCreate("D:\\NEW.TXT"), "#3");
  EXPECT_TRUE(FindOrdinaryFiles("D:\\*.*").empty());
  FileHandle handle;
  EXPECT_EQ(DosOpenRead("D:\\USERS.DAT", &handle), kPathNotFound);
}

TEST_F(DosNamesTest, MissingFileIsTwoMissingPathIsThree) {
  host.files.AddFile("/bbs/TARNOVEL.DAT", "");
  host.files.AddSymlink("/bbs/gone", "/nowhere");
  struct Case {
    const char* dos_name;
    const char* expected;
  } cases[] = {
      {"\\BBS\\NOFILE.DAT", "#2"},
      {"\\NODIR\\TARNOVEL.DAT", "#3"},
      {"\\NODIR\\DEEPER\\TARNOVEL.DAT", "#3"},
      {"\\BBS\\TARNOVEL.DAT\\X", "#3"},  // a file on the way
      {"\\BBS\\GONE\\X", "#3"},          // a dangling link on the way
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Existing(c.dos_name), c.expected) << c.dos_name;
  }
}

TEST_F(DosNamesTest, ListingFailureOnTheWayIsReported) {
  host.files.AddFile("/bbs/data/USERS.DAT", "");
  host.files.FailNth(Op::kListDirectory, 2, EACCES);
  EXPECT_EQ(Existing("\\BBS\\DATA\\USERS.DAT"), "#5");
  host.files.FailNth(Op::kListDirectory, 3, EIO);
  EXPECT_EQ(Existing("\\BBS\\DATA\\USERS.DAT"), "#162");
}

TEST_F(DosNamesTest, CreateMatchesAnExistingNameOrTakesItAsGiven) {
  host.files.AddFile("/out/bull1.txt", "");
  host.files.AddFile("/out/sub", "a file, not a directory");
  EXPECT_EQ(ForCreate("\\OUT\\BULL1.TXT"), "/out/bull1.txt");
  EXPECT_EQ(ForCreate("\\OUT\\BULL2.TXT"), "/out/BULL2.TXT");
  EXPECT_EQ(ForCreate("\\Out\\New.Txt"), "/out/New.Txt");
  EXPECT_EQ(ForCreate("\\NODIR\\BULL.TXT"), "#3");
  EXPECT_EQ(ForCreate("\\OUT\\SUB\\BULL.TXT"), "#3");
}

TEST_F(DosNamesTest, DosPatternMatching) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"USERS.DAT", "USERS.DAT", true},
      {"users.dat", "USERS.DAT", true},
      {"USERS.DAT", "U?ERS.DAT", true},
      {"USERS.DAT", "U?SERS.DAT", false},
      {"USER.DAT", "USER?.DAT", false},
      {"USERS.DAT", "*", true},
      {"USERS.DAT", "*.DAT", true},
      {"USERS.DAT", "*.TXT", false},
      {"USERS.DAT", "U*S.D*", true},
      {"USERS.DAT", "*S*S*", true},
      {"USERS.DAT", "*X*", false},
      {"USERS", "*.*", true},
      {"USERS", "USERS.*", true},
      {"USERS.DAT", "USERS.*", true},
      {"USERSX", "USERS.*", false},
      {"A.B.C", "*.C", true},
      {"", "*", true},
      {"", "?", false},
      {"ABC", "", false},
      {"BULL\x8E.TXT", "bull\x8E.*", true},
      {"BULL\x8E.TXT", "bull\x84.*", false},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

TEST_F(DosNamesTest, FindOrdinaryFilesSkipsEverythingButOrdinaryFiles) {
  host.files.AddFile("/bbs/USERS.DAT", "");
  host.files.AddFile("/bbs/users.bak", "");
  host.files.AddFile("/bbs/.USERS.DAT", "");
  host.files.AddDirectory("/bbs/USERS.DIR");
  host.files.AddDevice("/bbs/USERS.DEV");
  host.files.AddSymlink("/bbs/USERS.LNK", "USERS.DAT");
  host.files.AddSymlink("/bbs/USERS.BAD", "/nowhere");
  EXPECT_EQ(FindOrdinaryFiles("\\BBS\\USERS.*"),
            (std::vector<std::string>{"/bbs/USERS.DAT", "/bbs/USERS.LNK", "/bbs/users.bak"}));
  EXPECT_EQ(FindOrdinaryFiles("\\bbs\\u?ers.dat"), (std::vector<std::string>{"/bbs/USERS.DAT"}));
  EXPECT_EQ(FindOrdinaryFiles("\\BBS\\USERS.DAT"), (std::vector<std::string>{"/bbs/USERS.DAT"}));
  EXPECT_TRUE(FindOrdinaryFiles("\\BBS\\USERS.DIR").empty());
  EXPECT_TRUE(FindOrdinaryFiles("\\BBS\\USERS.DEV").empty());
  EXPECT_TRUE(FindOrdinaryFiles("\\BBS\\USERS.BAD").empty());
  EXPECT_TRUE(FindOrdinaryFiles("\\BBS\\.USERS.DAT").empty());
  EXPECT_TRUE(FindOrdinaryFiles("\\BBS\\*.DIR").empty());
  EXPECT_TRUE(FindOrdinaryFiles("\\BBS").empty());
  EXPECT_TRUE(FindOrdinaryFiles("\\").empty());
  EXPECT_TRUE(FindOrdinaryFiles("\\NODIR\\*.*").empty());
}

TEST_F(DosNamesTest, FindWithoutWildcardsAgreesWithOpening) {
  // The exact name is a directory, a case variant a file: opening the name
  // would reach the directory, so no ordinary file is found.
  host.files.AddDirectory("/bbs/USERS.DAT");
  host.files.AddFile("/bbs/users.dat", "");
  EXPECT_TRUE(FindOrdinaryFiles("\\BBS\\USERS.DAT").empty());
  EXPECT_EQ(FindOrdinaryFiles("\\BBS\\users.dat"), (std::vector<std::string>{"/bbs/users.dat"}));
}

TEST_F(DosNamesTest, DosOpenReadOpensForReadingOnly) {
  host.files.AddFile("/bbs/TARNOVEL.DAT", "system");
  FileHandle handle;
  ASSERT_EQ(DosOpenRead("\\BBS\\tarnovel.dat", &handle), 0);
  char buffer[6];
  std::size_t got = 0;
  ASSERT_EQ(host.files.Read(handle, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "system");
  std::size_t put = 0;
  EXPECT_EQ(host.files.Write(handle, "x", 1, &put), EBADF);
  EXPECT_EQ(host.files.Close(handle), 0);
  EXPECT_EQ(host.files.Calls(Op::kCreateTruncate) + host.files.Calls(Op::kCreateExclusive), 0);
}

TEST_F(DosNamesTest, DosOpenReadReportsFailureNumbers) {
  host.files.AddFile("/bbs/TARNOVEL.DAT", "");
  FileHandle handle;
  EXPECT_EQ(DosOpenRead("\\BBS\\NONE.DAT", &handle), kFileNotFound);
  EXPECT_EQ(DosOpenRead("\\NONE\\TARNOVEL.DAT", &handle), kPathNotFound);
  host.files.FailNth(Op::kOpenRead, 1, EMFILE);
  EXPECT_EQ(DosOpenRead("\\BBS\\TARNOVEL.DAT", &handle), kTooManyOpenFiles);
  host.files.FailNth(Op::kOpenRead, 1, EACCES);
  EXPECT_EQ(DosOpenRead("\\BBS\\TARNOVEL.DAT", &handle), kAccessDenied);
  EXPECT_EQ(host.files.OpenHandles(), 0);
}
}  // namespace
}  // namespace platform
