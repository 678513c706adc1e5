#include "platform/name_reach.h"

#include <gtest/gtest.h>

#include "fakes/fake_host.h"

namespace platform {
namespace {

TEST(NameReachTest, HowFarANameGets) {
  fakes::FakeHost host;
  host.environment.variables["TNBUL_DRIVE_C"] = "/srv/bbs-c";
  host.files.AddFile("/srv/bbs-c/bbs/USERS.DAT", "x");
  host.files.AddFile("/home/sysop/run.cfg", "x");
  struct Case {
    const char* name;
    bool whole;
    const char* host_path;
    const char* missing;
    char unmapped;
  } cases[] = {
      {"C:\\BBS\\USERS.DAT", true, "/srv/bbs-c/bbs/USERS.DAT", "", 0},
      {"C:\\BBS\\TXT\\TOP.TXT", false, "/srv/bbs-c/bbs", "/srv/bbs-c/bbs/TXT", 0},
      {"C:\\BBS\\NONE.DAT", false, "/srv/bbs-c/bbs", "/srv/bbs-c/bbs/NONE.DAT", 0},
      {"C:\\\\NOPE\\X", false, "/srv/bbs-c", "/srv/bbs-c/NOPE", 0},
      {"c:\\BBS", true, "/srv/bbs-c/bbs", "", 0},
#ifdef _WIN32
      // The lookups take a letter without a variable as the system's own
      // drive, so it is no unmapped drive here.
      {"D:\\BBS\\USERS.DAT", false, "D:/", "D:/BBS", 0},
#else
      {"D:\\BBS\\USERS.DAT", false, "", "", 'D'},
#endif
      {"\\SRV\\BBS-C\\X.DAT", false, "/srv/bbs-c", "/srv/bbs-c/X.DAT", 0},
      {"/NONE/X", false, "/", "/NONE", 0},
      {"RUN.CFG", true, "run.cfg", "", 0},
      {"TXT\\TOP.TXT", false, ".", "TXT", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NameReach reach = ReachOf(c.name);
    EXPECT_EQ(reach.whole, c.whole);
    EXPECT_EQ(reach.host_path, c.host_path);
    EXPECT_EQ(reach.missing, c.missing);
    EXPECT_EQ(reach.unmapped_drive, c.unmapped);
  }
}

// On a host whose separator is "\\" (Windows) the paths are shown with it,
// though the names were joined with "/".
TEST(NameReachTest, PathsAreShownWithTheHostsSeparator) {
  fakes::FakeHost host;
  host.environment.program_path_separator = '\\';
  host.environment.variables["TNBUL_DRIVE_C"] = "/srv/bbs-c";
  host.files.AddFile("/srv/bbs-c/bbs/USERS.DAT", "x");
  const NameReach whole = ReachOf("C:\\BBS\\USERS.DAT");
  EXPECT_EQ(whole.host_path, "\\srv\\bbs-c\\bbs\\USERS.DAT");
  const NameReach part = ReachOf("C:\\BBS\\TXT\\TOP.TXT");
  EXPECT_EQ(part.host_path, "\\srv\\bbs-c\\bbs");
  EXPECT_EQ(part.missing, "\\srv\\bbs-c\\bbs\\TXT");
  EXPECT_EQ(ShownPath("C:/BBS/TXT"), "C:\\BBS\\TXT");

  host.environment.program_path_separator = '/';
  EXPECT_EQ(ShownPath("/srv/a\\b"), "/srv/a\\b");  // a Linux name keeps its backslash
}

}  // namespace
}  // namespace platform
