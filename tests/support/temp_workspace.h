// Where tests make their scratch directories, and how they find the
// program's temporary files in them. Every workspace lies under $TMPDIR
// (/tmp when it is unset), wherever the clone is; temporary files are found
// by the names a directory lists, never by matching whole paths, which may
// hold anything (a clone at ~/src/tnbul-main, say).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace testsupport {

// The mark in the name of every temporary file the program makes
// (".NAME.tnbul-XXXXXX" next to the file it replaces).
inline constexpr std::string_view kTemporaryMark = ".tnbul-";

// True when the last name of path (after its last '/' or '\\') holds the
// temporary mark: the directories above it may be named anything.
inline bool IsTemporaryName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.find(kTemporaryMark) != std::string_view::npos;
}

// $TMPDIR, or /tmp when it is unset or empty (Windows: its temp directory).
inline std::string TempRoot() {
#ifdef _WIN32
  std::error_code error;
  const std::filesystem::path root = std::filesystem::temp_directory_path(error);
  if (!error) return root.string();
#endif
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
  return "/tmp";
}

// A new empty directory "TempRoot()/tnbul-PURPOSE.XXXXXX", or "" (and a
// test failure) when none can be made.
inline std::string MakeTempDir(std::string_view purpose) {
  const std::string root = TempRoot();
  std::random_device random;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "tnbul-" + std::string(purpose) + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const std::filesystem::path dir = std::filesystem::path(root) / name;
    std::error_code error;
    if (std::filesystem::create_directory(dir, error)) return dir.string();
    if (error) {
      ADD_FAILURE() << "cannot make a directory in " << root << ": " << error.message();
      return "";
    }
  }
  ADD_FAILURE() << "no free directory name in " << root;
  return "";
}

// The names dir lists (not "." and "..") that contain part.
inline std::vector<std::string> NamesContaining(const std::string& dir, std::string_view part) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    std::string name = entry.path().filename().string();
    if (name.find(part) != std::string::npos) names.push_back(std::move(name));
  }
  EXPECT_FALSE(error) << dir << ": " << error.message();
  return names;
}

// Every entry at any depth below dir whose own name holds the temporary
// mark, as a path (for the failure message).
inline std::vector<std::string> TemporaryFilesBelow(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (IsTemporaryName(it->path().filename().string())) {
      found.push_back(it->path().string());
    }
  }
  EXPECT_FALSE(error) << dir << ": " << error.message();
  return found;
}

// Gives the owner back read, write and search permission on dir and every
// directory below it, which a test may have taken away.
inline void GiveBackOwnerPermissions(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(dir, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
}

// Removes dir and everything below it, whatever permissions a test left.
inline void RemoveTree(const std::string& dir) {
  if (dir.empty()) return;
  GiveBackOwnerPermissions(dir);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// A scratch directory for one test, removed with everything in it at the end.
class TempDir {
 public:
  explicit TempDir(std::string_view purpose) : dir_(MakeTempDir(purpose)) {}
  ~TempDir() { RemoveTree(dir_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }

 private:
  std::string dir_;
};

}  // namespace testsupport
