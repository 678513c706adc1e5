// The board's files spoiled in every way a disk can spoil them, each run
// with the real binary: the exit code and message, the board's files
// untouched, the bulletins the previous ones or complete new ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bbsdata/layout.h"
#include "faults/fault_case.h"

namespace faults {
namespace {

using B = Bulletin;

void Remove(Workspace& w, const std::string& file) {
  ASSERT_EQ(unlink(w.Path("BOARD/" + file).c_str()), 0);
}

// The file's bytes, cut or grown by delta.
void Resize(Workspace& w, const std::string& file, long delta) {
  const std::string path = w.Path("BOARD/" + file);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  ASSERT_EQ(truncate(path.c_str(), info.st_size + delta), 0);
}

// One byte at an offset of the file set to 255: a length byte that reaches
// far past its field.
void SetLengthByte(Workspace& w, const std::string& file, std::size_t offset) {
  std::string bytes = w.Read("BOARD/" + file);
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = '\xFF';
  w.Write("BOARD/" + file, bytes);
}

std::vector<FaultCase> SpoiledFileCases() {
  std::vector<FaultCase> cases;
  // What each file's absence or shortness means: TARNOVEL.DAT is looked
  // for first (help screen), then read whole (100); USERS.DAT is opened
  // (2) and counted in whole records; CONFRENC.DAT is read by the "ca" of
  // the inclusion condition, and a missing one lets every user through.
  cases.push_back({"TARNOVEL.DAT missing", [](Workspace& w) { Remove(w, "TARNOVEL.DAT"); }, 1,
                   "Couldn't find BOARD\\TARNOVEL.DAT", B::kPrevious, B::kPrevious});
  cases.push_back({"TARNOVEL.DAT empty", [](Workspace& w) { Resize(w, "TARNOVEL.DAT", -9471); },
                   100, "0002", B::kPrevious, B::kPrevious});
  cases.push_back({"TARNOVEL.DAT one byte short",
                   [](Workspace& w) { Resize(w, "TARNOVEL.DAT", -1); }, 100, "0002", B::kPrevious,
                   B::kPrevious});
  cases.push_back({"TARNOVEL.DAT longer than its record",
                   [](Workspace& w) { Resize(w, "TARNOVEL.DAT", 100); }, 0, "", B::kBaseline,
                   B::kBaseline});
  cases.push_back({"TARNOVEL.DAT a directory",
                   [](Workspace& w) {
                     Remove(w, "TARNOVEL.DAT");
                     ASSERT_EQ(mkdir(w.Path("BOARD/TARNOVEL.DAT").c_str(), 0755), 0);
                   },
                   1, "Couldn't find BOARD\\TARNOVEL.DAT", B::kPrevious, B::kPrevious});

  cases.push_back({"USERS.DAT missing", [](Workspace& w) { Remove(w, "USERS.DAT"); }, 2, "0002",
                   B::kPrevious, B::kPrevious});
  // No users: every place shows the empty user.
  cases.push_back({"USERS.DAT empty", [](Workspace& w) { Resize(w, "USERS.DAT", -3 * 1567); }, 0,
                   "", B::kComplete, B::kComplete});
  // The third record (the excluded user) is cut short, so it is not a record.
  cases.push_back({"USERS.DAT one byte short", [](Workspace& w) { Resize(w, "USERS.DAT", -1); }, 0,
                   "", B::kBaseline, B::kBaseline});
  cases.push_back({"USERS.DAT longer than its records",
                   [](Workspace& w) { Resize(w, "USERS.DAT", 1000); }, 0, "", B::kBaseline,
                   B::kBaseline});
  cases.push_back({"USERS.DAT a directory",
                   [](Workspace& w) {
                     Remove(w, "USERS.DAT");
                     ASSERT_EQ(mkdir(w.Path("BOARD/USERS.DAT").c_str(), 0755), 0);
                   },
                   5, "0002", B::kPrevious, B::kPrevious});

  cases.push_back({"CONFRENC.DAT missing", [](Workspace& w) { Remove(w, "CONFRENC.DAT"); }, 0, "",
                   B::kBaseline, B::kBaseline});
  cases.push_back({"CONFRENC.DAT empty", [](Workspace& w) { Resize(w, "CONFRENC.DAT", -1674); },
                   100, "0003", B::kPrevious, B::kPrevious});
  cases.push_back({"CONFRENC.DAT one byte short",
                   [](Workspace& w) { Resize(w, "CONFRENC.DAT", -1); }, 100, "0003", B::kPrevious,
                   B::kPrevious});
  cases.push_back({"CONFRENC.DAT longer than its record",
                   [](Workspace& w) { Resize(w, "CONFRENC.DAT", 1); }, 0, "", B::kBaseline,
                   B::kBaseline});
  // A directory is no file: the conference counts as missing.
  cases.push_back({"CONFRENC.DAT a directory",
                   [](Workspace& w) {
                     Remove(w, "CONFRENC.DAT");
                     ASSERT_EQ(mkdir(w.Path("BOARD/CONFRENC.DAT").c_str(), 0755), 0);
                   },
                   0, "", B::kBaseline, B::kBaseline});
  return cases;
}

TEST(BoardFilesTest, MissingEmptyShortLongOrADirectory) {
  for (const FaultCase& fault : SpoiledFileCases()) RunFaultCase(fault);
}

TEST(BoardFilesTest, EveryStringFieldWithALengthByteOf255) {
  namespace uo = bbsdata::user_offset;
  constexpr std::size_t kSecondRecord = bbsdata::kUserRecordSize;
  constexpr std::size_t kLastRecord = 2 * bbsdata::kUserRecordSize;
  const std::vector<FaultCase> cases = {
      // DataDir runs on into the zero bytes behind it, and a name holding
      // a NUL byte names no path.
      {"DataDir", [](Workspace& w) { SetLengthByte(w, "TARNOVEL.DAT", 0); }, 3, "0002",
       B::kPrevious, B::kPrevious},
      // The names reach into the fields behind them, never past the record.
      {"Name of the first place", [](Workspace& w) { SetLengthByte(w, "USERS.DAT", uo::kName); }, 0,
       "", B::kComplete, B::kComplete},
      {"Name of the last record",
       [](Workspace& w) { SetLengthByte(w, "USERS.DAT", kLastRecord + uo::kName); }, 0, "",
       B::kBaseline, B::kBaseline},
      // No template shows these, and no condition reads them.
      {"SecondName",
       [](Workspace& w) { SetLengthByte(w, "USERS.DAT", kSecondRecord + uo::kSecondName); }, 0, "",
       B::kBaseline, B::kBaseline},
      {"BirthDate",
       [](Workspace& w) {
         SetLengthByte(w, "USERS.DAT", uo::kBirthDate);
         SetLengthByte(w, "USERS.DAT", kLastRecord + uo::kBirthDate);
       },
       0, "", B::kBaseline, B::kBaseline},
      // Entry A's condition runs on into the entries behind it; entry Z's
      // is cut at the end of the record.
      {"EntryAcs of A and Z",
       [](Workspace& w) {
         SetLengthByte(w, "CONFRENC.DAT", 1 * bbsdata::kConferenceEntrySize);
         SetLengthByte(w, "CONFRENC.DAT", 26 * bbsdata::kConferenceEntrySize);
       },
       0, "", B::kComplete, B::kComplete},
  };
  for (const FaultCase& fault : cases) RunFaultCase(fault);
}

}  // namespace
}  // namespace faults
