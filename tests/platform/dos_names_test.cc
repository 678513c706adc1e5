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
  bool found = true;
  EXPECT_EQ(FindOrdinaryFile("D:\\*.*", &found), 0);
  EXPECT_FALSE(found);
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

TEST_F(DosNamesTest, ExactSpellingsNeedNoListing) {
  // A board directory that may be searched but not listed (mode 0711).
  host.files.AddFile("/bbs/data/USERS.DAT", "");
  host.files.AddFile("/bbs/data/lower.dat", "");
  host.files.SetUnreadable("/bbs");
  host.files.SetUnreadable("/bbs/data");
  EXPECT_EQ(Existing("/bbs/data/USERS.DAT"), "/bbs/data/USERS.DAT");
  EXPECT_EQ(ForCreate("/bbs/data/USERS.DAT"), "/bbs/data/USERS.DAT");
  EXPECT_EQ(ForCreate("/bbs/data/NEW.TXT"), "/bbs/data/NEW.TXT");
  EXPECT_EQ(host.files.Calls(Op::kScanDirectory), 1);  // only for NEW.TXT's variants
  // Other spellings are found only where the directory may be listed.
  EXPECT_EQ(Existing("/bbs/data/LOWER.DAT"), "#2");
  EXPECT_EQ(Existing("/bbs/DATA/USERS.DAT"), "#3");
  EXPECT_EQ(Existing("/BBS/data/USERS.DAT"), "/bbs/data/USERS.DAT");
}

TEST_F(DosNamesTest, WholeNameLookedUpFirstAgreesWithTheWalk) {
  host.environment.variables["TNBUL_DRIVE_C"] = "/bbs/";
  host.files.AddFile("/bbs/Data/USERS.DAT", "");
  host.files.AddDirectory("/bbs/Data/sub");
  host.files.AddFile("/bbs/file.txt", "");
  host.files.AddSymlink("/bbs/link", "Data");
  host.files.AddSymlink("/bbs/gone", "/nowhere");
  host.files.AddFile("/home/sysop/work/RUN.CFG", "");
  struct Case {
    const char* dos_name;
    const char* existing;
    const char* for_create;
    int stats;              // how many Stat calls ResolveExisting makes
    bool whole_name_first;  // its first Stat is of the whole name as spelled
  } cases[] = {
      {"\\bbs\\Data\\USERS.DAT", "/bbs/Data/USERS.DAT", "/bbs/Data/USERS.DAT", 1, true},
      {"C:\\Data\\USERS.DAT", "/bbs/Data/USERS.DAT", "/bbs/Data/USERS.DAT", 1, true},
      {"work\\RUN.CFG", "work/RUN.CFG", "work/RUN.CFG", 1, true},
      {"\\bbs\\link\\USERS.DAT", "/bbs/link/USERS.DAT", "/bbs/link/USERS.DAT", 1, true},
      {"\\bbs\\Data\\sub", "/bbs/Data/sub", "/bbs/Data/sub", 1, true},
      {"\\bbs\\Data\\.", "/bbs/Data/.", "/bbs/Data/.", 1, true},
      {"\\bbs\\.\\Data\\USERS.DAT", "/bbs/./Data/USERS.DAT", "/bbs/./Data/USERS.DAT", 1, true},
      // Another case: the walk finds the spelling.
      {"\\BBS\\DATA\\users.dat", "/bbs/Data/USERS.DAT", "/bbs/Data/USERS.DAT", 6, true},
      {"\\bbs\\Data\\NEW.TXT", "#2", "/bbs/Data/NEW.TXT", 4, true},
      {"\\bbs\\nodir\\USERS.DAT", "#3", "#3", 3, true},
      {"\\bbs\\file.txt\\X", "#3", "#3", 3, true},
      {"\\bbs\\gone\\X", "#3", "#3", 4, true},
      {"\\bbs\\gone", "/bbs/gone", "/bbs/gone", 3, true},
      // Nothing to save, or a name the walk must take apart itself.
      {"\\bbs", "/bbs", "/bbs", 1, false},
      {"\\bbs\\Data\\..\\file.txt", "/bbs/Data/../file.txt", "/bbs/Data/../file.txt", 3, false},
      {"\\bbs\\file.txt\\..\\file.txt", "#3", "#3", 2, false},
  };
  for (const Case& c : cases) {
    const int stats_before = host.files.Calls(Op::kStat);
    EXPECT_EQ(Existing(c.dos_name), c.existing) << c.dos_name;
    EXPECT_EQ(host.files.Calls(Op::kStat) - stats_before, c.stats) << c.dos_name;
    EXPECT_EQ(ForCreate(c.dos_name), c.for_create) << c.dos_name;
    if (c.whole_name_first) {
      // The walk alone, with the whole name's stat failing.
      host.files.FailNth(Op::kStat, 1, ENOENT);
      EXPECT_EQ(Existing(c.dos_name), c.existing) << c.dos_name << ", walked";
      host.files.FailNth(Op::kStat, 1, ENOENT);
      EXPECT_EQ(ForCreate(c.dos_name), c.for_create) << c.dos_name << ", walked";
    }
  }
}

TEST_F(DosNamesTest, LookupFailuresOtherThanAbsenceAreReported) {
  host.files.AddFile("/bbs/data/users.dat", "");
  struct Case {
    const char* what;
    Op op;
    int nth;
    int error;
    const char* expected;
  } cases[] = {
      // The first stat is of the whole name as spelled: any failure of it
      // leaves the answer to the walk, whose first stat is the second.
      {"a failure of the whole name's lookup", Op::kStat, 1, EIO, "/bbs/data/users.dat"},
      {"a refused search on the way", Op::kStat, 2, EACCES, "#5"},
      {"an I/O error on the way", Op::kStat, 2, EIO, "#162"},
      {"no memory for the lookup", Op::kStat, 3, ENOMEM, "#203"},
      {"no descriptor to list with", Op::kScanDirectory, 1, EMFILE, "#4"},
      {"an I/O error while listing", Op::kScanEntry, 1, EIO, "#162"},
      {"a listing refused", Op::kScanDirectory, 1, EACCES, "#2"},
  };
  for (const Case& c : cases) {
    host.files.FailNth(c.op, c.nth, c.error);
    EXPECT_EQ(Existing("/bbs/data/USERS.DAT"), c.expected) << c.what;
  }
  EXPECT_EQ(Existing("/bbs/data/USERS.DAT"), "/bbs/data/users.dat");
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

// FindOrdinaryFile as "yes", "no" or "#N" for a failure number.
std::string Found(std::string_view dos_name) {
  bool found = false;
  std::uint8_t failure = FindOrdinaryFile(dos_name, &found);
  if (failure != 0) return "#" + std::to_string(failure);
  return found ? "yes" : "no";
}

TEST_F(DosNamesTest, FindOrdinaryFileSkipsEverythingButOrdinaryFiles) {
  host.files.AddFile("/bbs/USERS.DAT", "");
  host.files.AddFile("/bbs/users.bak", "");
  host.files.AddFile("/bbs/.USERS.DAT", "");
  host.files.AddDirectory("/bbs/USERS.DIR");
  host.files.AddDevice("/bbs/USERS.DEV");
  host.files.AddSymlink("/bbs/USERS.LNK", "USERS.DAT");
  host.files.AddSymlink("/bbs/USERS.BAD", "/nowhere");
  host.files.AddDirectory("/only/SUB.DIR");
  host.files.AddSymlink("/only/link.dat", "/nowhere");
  struct Case {
    const char* dos_name;
    const char* expected;
  } cases[] = {
      {"\\BBS\\USERS.*", "yes"},
      {"\\bbs\\u?ers.dat", "yes"},
      {"\\BBS\\USERS.DAT", "yes"},
      {"\\BBS\\users.bak", "yes"},
      {"\\BBS\\USERS.LNK", "yes"},
      {"\\BBS\\USERS.DIR", "no"},
      {"\\BBS\\USERS.DEV", "no"},
      {"\\BBS\\USERS.BAD", "no"},
      {"\\BBS\\.USERS.DAT", "no"},
      {"\\BBS\\*.DIR", "no"},
      {"\\BBS\\.*", "no"},
      {"\\BBS", "no"},
      {"\\", "no"},
      {"\\NODIR\\*.*", "no"},
      {"\\ONLY\\*.*", "no"},
      {"\\BBS\\USERS.DAT\\X", "no"},
      {"Q:\\USERS.DAT", "no"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Found(c.dos_name), c.expected) << c.dos_name;
  }
}

TEST_F(DosNamesTest, FindOrdinaryFileNamesTheFileFound) {
  host.files.AddFile("/bbs/USERS.DAT", "");
  host.files.AddFile("/bbs/users.bak", "");
  host.files.AddFile("/bbs/Users.b", "");
  host.files.AddDirectory("/bbs/USERS.A");  // smaller, but no file
  struct Case {
    const char* dos_name;
    const char* host_path;
  } cases[] = {
      {"\\bbs\\users.dat", "/bbs/USERS.DAT"},
      {"\\BBS\\USERS.*", "/bbs/USERS.DAT"},
      {"\\BBS\\*.B*", "/bbs/Users.b"},
      {"\\BBS\\*.X", ""},
  };
  for (const Case& c : cases) {
    bool found = false;
    std::string host_path = "unchanged";
    EXPECT_EQ(FindOrdinaryFile(c.dos_name, &found, &host_path), 0);
    EXPECT_EQ(found, *c.host_path != '\0') << c.dos_name;
    EXPECT_EQ(host_path, c.host_path) << c.dos_name;
  }
}

TEST_F(DosNamesTest, FindOrdinaryFileReportsFailuresOtherThanAbsence) {
  host.files.AddFile("/bbs/TARNOVEL.DAT", "");
  host.files.AddFile("/bbs/data/USERS.DAT", "");
  struct Case {
    const char* what;
    const char* dos_name;
    Op op;
    int nth;
    int error;
    const char* expected;
  } cases[] = {
      // Absence and refusal still mean no. (The first stat is of the whole
      // name as spelled, which does not exist: the walk's come after it.)
      {"a refused search", "\\BBS\\TARNOVEL.DAT", Op::kStat, 2, EACCES, "no"},
      {"a refused listing", "\\BBS\\*.DAT", Op::kScanDirectory, 1, EACCES, "no"},
      {"a refused listing for a variant", "\\BBS\\tarnovel.dat", Op::kScanDirectory, 1, EACCES,
       "no"},
      // Everything else is a failure of its own, never "not found".
      {"no descriptors to list with", "\\BBS\\tarnovel.dat", Op::kScanDirectory, 1, EMFILE, "#4"},
      {"no descriptors for a pattern", "\\BBS\\*.DAT", Op::kScanDirectory, 1, ENFILE, "#4"},
      {"an I/O error in the listing", "\\BBS\\*.DAT", Op::kScanEntry, 1, EIO, "#162"},
      {"an I/O error at the name", "\\BBS\\TARNOVEL.DAT", Op::kStat, 2, EIO, "#162"},
      {"an I/O error on the way", "\\BBS\\DATA\\USERS.DAT", Op::kStat, 3, EIO, "#162"},
      {"no memory", "\\BBS\\TARNOVEL.DAT", Op::kStat, 2, ENOMEM, "#203"},
      {"a stat of a match fails", "\\BBS\\T*.DAT", Op::kStat, 2, EIO, "#162"},
  };
  for (const Case& c : cases) {
    host.files.FailNth(c.op, c.nth, c.error);
    EXPECT_EQ(Found(c.dos_name), c.expected) << c.what;
    EXPECT_EQ(Found(c.dos_name), "yes") << c.what << ", once the fault is gone";
  }
}

TEST_F(DosNamesTest, FindWithoutWildcardsAgreesWithOpening) {
  // The exact name is a directory, a case variant a file: opening the name
  // would reach the directory, so no ordinary file is found.
  host.files.AddDirectory("/bbs/USERS.DAT");
  host.files.AddFile("/bbs/users.dat", "");
  EXPECT_EQ(Found("\\BBS\\USERS.DAT"), "no");
  EXPECT_EQ(Found("\\BBS\\users.dat"), "yes");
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
  EXPECT_EQ(host.files.Calls(Op::kCreateEntry) + host.files.Calls(Op::kOpenEntryForWriting), 0);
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
