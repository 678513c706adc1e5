// The Windows file system on the real system (under Wine in CI): failure
// numbers straight from the system's errors, share modes, file identity,
// the read-only and hidden attributes, positions kept by ReadAt.
#include "platform/win32/win32_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fakes/fake_environment.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"
#include "platform/win32/win32_errors.h"

namespace platform {
namespace {

class Win32FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const std::string name = "tnbul-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = (fs::temp_directory_path() / name).string();
    fs::remove_all(dir);
    ASSERT_TRUE(fs::create_directory(dir));
    saved_ = CurrentHost();
    CurrentHost().files = &files;
    CurrentHost().environment = &environment;
  }
  void TearDown() override {
    CurrentHost() = saved_;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // A handle that a failed case left open keeps its file.
    std::filesystem::remove_all(dir, ignored);
  }

  std::string Path(const std::string& name) const { return dir + "\\" + name; }
  std::wstring WidePath(const std::string& name) const {
    return std::filesystem::path(Path(name)).wstring();
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::uint8_t Number(int error) { return FailureNumberFromErrno(error, FileOperation::kOpen); }

  Win32FileSystem files;
  fakes::FakeEnvironment environment;
  std::string dir;

 private:
  Host saved_;
};

TEST_F(Win32FileSystemTest, FailuresAreTheSystemsDosNumbers) {
  Put("FILE.DAT", "x");
  ASSERT_EQ(CreateDirectoryW(WidePath("SUB").c_str(), nullptr), TRUE);
  Put("LOCKED.TXT", "kept");
  ASSERT_EQ(SetFileAttributesW(WidePath("LOCKED.TXT").c_str(), FILE_ATTRIBUTE_READONLY), TRUE);
  FileHandle h = -1;
  DirectoryHandle held = -1;
  ASSERT_EQ(files.OpenDirectory(dir, &held), 0);
  struct Case {
    const char* what;
    int error;
    int expected;
  } cases[] = {
      {"missing file", files.OpenRead(Path("NONE.DAT"), &h), 2},
      {"missing directory", files.OpenRead(Path("NODIR\\FILE.DAT"), &h), 3},
      {"a file taken for a directory", files.OpenRead(Path("FILE.DAT\\X"), &h), 3},
      {"a directory opened as a file", files.OpenRead(Path("SUB"), &h), 5},
      {"a missing directory held", files.OpenDirectory(Path("NODIR"), &h), 2},
      {"a missing file looked at", files.Stat(Path("NONE.DAT"), nullptr), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Number(c.error), c.expected) << c.what;
  }
  // A disk file is never written in place, read-only or not.
  EXPECT_EQ(files.OpenEntryForWriting(held, "LOCKED.TXT", &h), EEXIST);
  EXPECT_EQ(files.OpenEntryForWriting(held, "FILE.DAT", &h), EEXIST);
  EXPECT_EQ(files.CloseDirectory(held), 0);
  EXPECT_EQ(Get("LOCKED.TXT"), "kept");
  EXPECT_EQ(Get("FILE.DAT"), "x");
  // A name the system cannot hold (wildcards taken as written) names no
  // file, as on Linux: 2 at the end of the name, 3 on the way.
  EXPECT_EQ(DosOpenRead(Path("FI?E.DAT"), &h), 2);
  EXPECT_EQ(DosOpenRead(Path("*.DAT"), &h), 2);
  EXPECT_EQ(DosOpenRead(Path("S?B\\FILE.DAT"), &h), 3);
}

TEST_F(Win32FileSystemTest, ErrorTable) {
  struct Case {
    DWORD error;
    FileOperation operation;
    int expected;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, FileOperation::kOpen, 2},
      {ERROR_PATH_NOT_FOUND, FileOperation::kOpen, 3},
      {ERROR_INVALID_NAME, FileOperation::kCreate, 3},
      {ERROR_INVALID_DRIVE, FileOperation::kOpen, 3},
      {ERROR_TOO_MANY_OPEN_FILES, FileOperation::kOpen, 4},
      {ERROR_ACCESS_DENIED, FileOperation::kCreate, 5},
      {ERROR_SHARING_VIOLATION, FileOperation::kRename, 5},
      {ERROR_DISK_FULL, FileOperation::kWrite, 101},
      {ERROR_HANDLE_DISK_FULL, FileOperation::kWrite, 101},
      {ERROR_WRITE_PROTECT, FileOperation::kCreate, 150},
      {ERROR_NOT_READY, FileOperation::kRead, 152},
      {ERROR_CRC, FileOperation::kRead, 161},
      {ERROR_WRITE_FAULT, FileOperation::kWrite, 160},
      {ERROR_GEN_FAILURE, FileOperation::kClose, 162},
      {ERROR_INVALID_FUNCTION, FileOperation::kRead, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureNumberFromErrno(ErrnoFromWin32(c.error), c.operation), c.expected)
        << "Win32 error " << c.error;
  }
  EXPECT_EQ(ErrnoFromWin32(ERROR_FILE_EXISTS), EEXIST);  // a taken temporary name
}

TEST_F(Win32FileSystemTest, BoardFilesAreSharedWithTheirWriters) {
  Put("USERS.DAT", "0123456789");
  // The board has the file open for writing, letting others read and write.
  HANDLE board =
      CreateFileW(WidePath("USERS.DAT").c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(board, INVALID_HANDLE_VALUE);
  FileHandle h = -1;
  ASSERT_EQ(files.OpenRead(Path("USERS.DAT"), &h), 0);
  // And the board can still open it for writing while it is read.
  HANDLE second =
      CreateFileW(WidePath("USERS.DAT").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
  CloseHandle(board);

  char buffer[4];
  std::size_t got = 0;
  ASSERT_EQ(files.Read(h, buffer, 2, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "01");
  // A read at an offset leaves the position where it was.
  ASSERT_EQ(files.ReadAt(h, 6, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "6789");
  ASSERT_EQ(files.Read(h, buffer, 2, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "23");
  ASSERT_EQ(files.ReadAt(h, 10, buffer, 4, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(files.Close(h), 0);
  EXPECT_NE(files.Close(h), 0);  // closed handles are no handles
}

TEST_F(Win32FileSystemTest, IdentityAndAttributes) {
  Put("ONE.DAT", "1");
  Put("TWO.DAT", "22");
  FileInfo one, one_again, two;
  ASSERT_EQ(files.Stat(Path("ONE.DAT"), &one), 0);
  ASSERT_EQ(files.Stat(Path("one.dat"), &one_again), 0);  // the system's case-blind names
  ASSERT_EQ(files.Stat(Path("TWO.DAT"), &two), 0);
  EXPECT_EQ(one.kind, FileKind::kRegular);
  EXPECT_EQ(two.size, 2u);
  EXPECT_EQ(one.device, one_again.device);
  EXPECT_EQ(one.inode, one_again.inode);
  EXPECT_NE(one.inode, two.inode);
  EXPECT_FALSE(one.read_only);

  FileInfo directory;
  ASSERT_EQ(files.Stat(dir, &directory), 0);
  EXPECT_EQ(directory.kind, FileKind::kDirectory);

  DirectoryHandle held = -1;
  ASSERT_EQ(files.OpenDirectory(dir, &held), 0);
  FileHandle h = -1;
  ASSERT_EQ(files.CreateEntry(held, "NEW.TXT", 0644, &h), 0);
  EXPECT_EQ(files.SetMode(h, 0444), 0);
  EXPECT_EQ(files.Close(h), 0);
  FileInfo made;
  ASSERT_EQ(files.StatEntry(held, "NEW.TXT", &made), 0);
  EXPECT_TRUE(made.read_only);
  EXPECT_EQ(made.mode, 0444u);
  EXPECT_EQ(files.CreateEntry(held, "NEW.TXT", 0644, &h), EEXIST);
  EXPECT_EQ(files.CloseDirectory(held), 0);
}

TEST_F(Win32FileSystemTest, RenameReplacesTheOldFileWhole) {
  Put("BULL.TXT", "old");
  DirectoryHandle held = -1;
  ASSERT_EQ(files.OpenDirectory(dir, &held), 0);
  FileHandle h = -1;
  ASSERT_EQ(files.CreateEntry(held, ".BULL.TXT.tmp", 0644, &h), 0);
  std::size_t put = 0;
  ASSERT_EQ(files.Write(h, "new bulletin\r\n", 14, &put), 0);
  EXPECT_EQ(put, 14u);
  EXPECT_EQ(files.Sync(h), 0);
  EXPECT_EQ(files.Close(h), 0);
  ASSERT_EQ(files.RenameEntry(held, ".BULL.TXT.tmp", "BULL.TXT"), 0);
  EXPECT_EQ(files.SyncDirectory(held), 0);
  EXPECT_EQ(Get("BULL.TXT"), "new bulletin\r\n");
  EXPECT_EQ(Number(files.RemoveEntry(held, ".BULL.TXT.tmp")), 2);
  EXPECT_EQ(files.CloseDirectory(held), 0);
}

// While a bulletin is written in it, its directory keeps its name: nobody
// renames it away (so the move by name lands where it was decided).
TEST_F(Win32FileSystemTest, AHeldDirectoryCannotBeRenamedAway) {
  ASSERT_EQ(CreateDirectoryW(WidePath("SUB").c_str(), nullptr), TRUE);
  DirectoryHandle held = -1;
  ASSERT_EQ(files.OpenDirectory(Path("SUB"), &held), 0);
  EXPECT_EQ(MoveFileExW(WidePath("SUB").c_str(), WidePath("MOVED").c_str(), 0), FALSE);
  FileHandle h = -1;
  ASSERT_EQ(files.CreateEntry(held, "T.TMP", 0644, &h), 0);
  EXPECT_EQ(files.Close(h), 0);
  ASSERT_EQ(files.RenameEntry(held, "T.TMP", "BULL.TXT"), 0);
  EXPECT_EQ(Get("SUB\\BULL.TXT"), "");
  EXPECT_EQ(files.RemoveEntry(held, "BULL.TXT"), 0);
  EXPECT_EQ(files.CloseDirectory(held), 0);
  EXPECT_EQ(MoveFileExW(WidePath("SUB").c_str(), WidePath("MOVED").c_str(), 0), TRUE);
}

TEST_F(Win32FileSystemTest, DirectorySearchFindsOrdinaryFilesOnly) {
  Put("USERS.DAT", "u");
  Put("HIDDEN.DAT", "h");
  Put("SYSTEM.DAT", "s");
  ASSERT_EQ(CreateDirectoryW(WidePath("DIR.DAT").c_str(), nullptr), TRUE);
  ASSERT_EQ(SetFileAttributesW(WidePath("HIDDEN.DAT").c_str(), FILE_ATTRIBUTE_HIDDEN), TRUE);
  ASSERT_EQ(SetFileAttributesW(WidePath("SYSTEM.DAT").c_str(), FILE_ATTRIBUTE_SYSTEM), TRUE);
  std::vector<std::string> names;
  ASSERT_EQ(files.ScanDirectory(dir,
                                [&](std::string_view name) {
                                  names.emplace_back(name);
                                  return true;
                                }),
            0);
  EXPECT_GE(names.size(), 4u);

  // Through the DOS names, as FileExists looks: wildcards, exact names.
  const std::string dos_dir = dir + "\\";
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"*.DAT", true},       {"U?ERS.DAT", true}, {"users.dat", true},   {"HIDDEN.DAT", false},
      {"SYSTEM.DAT", false}, {"DIR.DAT", false},  {"H?DDEN.DAT", false}, {"NONE.DAT", false},
  };
  for (const Case& c : cases) {
    bool found = !c.found;
    std::string path;
    EXPECT_EQ(FindOrdinaryFile(dos_dir + c.name, &found, &path), 0) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
    // The system's names are case-blind: the path may keep the name's spelling.
    for (char& ch : path) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (found) {
      EXPECT_NE(path.find("USERS.DAT"), std::string::npos) << c.name;
    }
  }
  // A hidden file still opens by its name.
  FileHandle h = -1;
  EXPECT_EQ(DosOpenRead(dos_dir + "hidden.dat", &h), 0);
  if (h >= 0) files.Close(h);
}

// Windows takes a device name such as NUL as the device under any
// directory, there or not; a name still leads through its directories,
// which must be there, as under DOS.
TEST_F(Win32FileSystemTest, ADeviceNameLeadsThroughDirectoriesThatAreThere) {
  ASSERT_EQ(CreateDirectoryW(WidePath("OUT").c_str(), nullptr), TRUE);
  const std::string dos_dir = dir + "\\";
  struct Case {
    const char* name;
    std::uint8_t failure;
  } cases[] = {
      {"MISSING\\NUL", kPathNotFound},
      {"MISSING\\con", kPathNotFound},
      {"MISSING\\AUX.TXT", kPathNotFound},
      {"OUT\\MISSING\\NUL", kPathNotFound},
      {"OUT\\NUL", 0},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(ResolveExisting(dos_dir + c.name, &path), c.failure) << c.name;
    EXPECT_EQ(ResolveForCreate(dos_dir + c.name, &path), c.failure) << c.name;
  }
}

// The 8.3 name of a long one leads to the same files, as DOS knew them.
TEST_F(Win32FileSystemTest, ShortNamesOfLongOnes) {
  ASSERT_EQ(CreateDirectoryW(WidePath("Board Files Directory").c_str(), nullptr), TRUE);
  Put("Board Files Directory\\USERS.DAT", "u");
  wchar_t short_path[MAX_PATH];
  const DWORD n =
      GetShortPathNameW(WidePath("Board Files Directory").c_str(), short_path, MAX_PATH);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, static_cast<DWORD>(MAX_PATH));
  const std::string short_dir = std::filesystem::path(short_path).string();
  ASSERT_EQ(short_dir.find(' '), std::string::npos) << short_dir;
  bool found = false;
  EXPECT_EQ(FindOrdinaryFile(short_dir + "\\USERS.DAT", &found), 0);
  EXPECT_TRUE(found) << short_dir;
  FileHandle h = -1;
  ASSERT_EQ(DosOpenRead(short_dir + "\\users.dat", &h), 0) << short_dir;
  char byte = 0;
  std::size_t got = 0;
  EXPECT_EQ(files.Read(h, &byte, 1, &got), 0);
  EXPECT_EQ(byte, 'u');
  EXPECT_EQ(files.Close(h), 0);
}

}  // namespace
}  // namespace platform
