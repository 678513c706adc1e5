// tnbul-boardwriter: writes a board's TARNOVEL.DAT, USERS.DAT and
// CONFRENC.DAT into a directory, from a description (FORMAT.md) and/or
// seeded random users.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bbsdata/fields.h"
#include "boardwriter/boardwriter.h"

namespace {

constexpr char kUsage[] =
    "usage: tnbul-boardwriter [options] [DESCRIPTION] OUTDIR\n"
    "  DESCRIPTION            a board description: man tnbul-boardwriter, and in full\n"
    "                         FORMAT.md in share/doc/tnbul/ (tools/boardwriter/ in the sources)\n"
    "  OUTDIR                 an existing directory; the three files are written there\n"
    "options:\n"
    "  --random-users N       append N seeded random users (up to 1000000)\n"
    "  --seed S               the seed of the random users (default 1)\n"
    "  --data-dir D           DataDir stored in TARNOVEL.DAT (default: the description's,\n"
    "                         or OUTDIR as an absolute path with a trailing /)\n";

// Returns the exit status so that a caller can report and leave in one statement, `return
// Fail(...)`. Bad usage and failed work both end in 2.
int Fail(const std::string& message) {
  std::fprintf(stderr, "tnbul-boardwriter: %s\n", message.c_str());
  return 2;
}

// Accepts a whole decimal number up to max and writes *value only on success, so a caller's
// default survives a failure. A null text, as when an option is the last argument, counts as a
// failure.
bool ParseCount(const char* text, unsigned long long max, unsigned long long* value) {
  // strtoull takes a minus sign and wraps the result: "-1" would become ULLONG_MAX, which the
  // limit for --seed lets through.
  if (text == nullptr || *text == '\0' || *text == '-') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but never clears it, and its overflow result, ULLONG_MAX, is
  // also a valid seed, so only errno tells them apart.
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 10);
  // end stops at the first character not used: "12x" leaves it at "x", and "abc" at "a".
  if (errno != 0 || *end != '\0' || v > max) return false;
  *value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long random_users = 0, seed = 1;
  bool have_data_dir = false;
  std::string data_dir;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--random-users") {
      if (!ParseCount(next, boardwriter::kMaxRandomUsers, &random_users)) {
        return Fail("--random-users needs a count from 0 to 1000000");
      }
      // Steps over the value, which would otherwise be taken as a positional argument.
      ++i;
    } else if (arg == "--seed") {
      if (!ParseCount(next, ULLONG_MAX, &seed)) return Fail("--seed needs a non-negative number");
      ++i;
    } else if (arg == "--data-dir") {
      if (next == nullptr) return Fail("--data-dir needs a directory name");
      have_data_dir = true;
      data_dir = next;
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here; it counts as a positional argument.
      return Fail("unknown option " + arg + "\n" + kUsage);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (positional.size() == 1 && random_users == 0) {
    return Fail("give a DESCRIPTION, --random-users N, or both");
  }
  // OUTDIR is last whether or not a DESCRIPTION precedes it.
  const std::string& out_dir = positional.back();

  boardwriter::Board board = boardwriter::EmptyBoard();
  if (positional.size() == 2) {
    std::ifstream in(positional[0], std::ios::binary);
    if (!in) return Fail("cannot read " + positional[0] + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    // This replaces the whole board, so it must come before random users are appended.
    board = boardwriter::ParseBoard(text.str(), &error);
    if (!error.empty()) return Fail(positional[0] + ": " + error);
  }
  if (random_users > 0) {
    std::string error;
    // The limit covers the whole file: 600000 described users plus 500000 random ones fail here,
    // though ParseCount accepted the 500000.
    if (!boardwriter::AppendRandomUsers(&board, static_cast<std::uint32_t>(random_users), seed,
                                        &error)) {
      return Fail(error);
    }
  }

  // An explicit --data-dir wins over the description's, even when it is empty.
  if (!have_data_dir && bbsdata::DataDir(boardwriter::SystemRecordOf(board)).empty()) {
    // With no DataDir of its own, the board names the directory it is
    // written to, so the program finds USERS.DAT next to TARNOVEL.DAT.
    // The host's own separator, so the stored name is one the host takes.
    std::error_code failure;
    const std::filesystem::path resolved = std::filesystem::canonical(out_dir, failure);
    if (failure) return Fail("cannot find " + out_dir + ": " + failure.message());
    data_dir = resolved.string();
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    // The root directory "/" already ends in the separator and must not get a second one.
    if (data_dir.back() != separator) data_dir += separator;
    have_data_dir = true;
  }
  if (have_data_dir && !boardwriter::SetDataDir(&board, data_dir)) {
    return Fail("DataDir is longer than 255 characters: " + data_dir);
  }

  std::string error;
  // Writing comes last, so an earlier failure leaves OUTDIR untouched.
  if (!boardwriter::WriteBoard(board, out_dir, &error)) return Fail(error);
  return 0;
}
