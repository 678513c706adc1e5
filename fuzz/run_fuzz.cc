// Whole runs over arbitrary board files, RunConfig and templates on the fake
// disk, checking what every run must keep to whatever its input: it ends
// through the process exit, a failure is reported on the last line of the
// output with its number as exit code, the board's files keep their bytes
// and modification times, and no temporary bulletin file is left.
//
// Input pieces: flags, RunConfig (RUN.CFG), TARNOVEL.DAT, USERS.DAT,
// CONFRENC.DAT, and the templates T1.TPL and T2.TPL. All files but the
// board's are in the current directory /home/sysop, with a BULLETIN
// directory; the board is in /board. Flag bits: 1 keep DataDir as fuzzed
// (otherwise it is set to "/board/"), 2 no CONFRENC.DAT, 4 TARNOVEL=\board,
// 8 BULLETIN read-only, 16 disk full, 32 a keyboard break is pending.
#include <cstdint>
#include <string>
#include <vector>

#include "acs/conference_file.h"
#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/userfile.h"
#include "driver/run.h"
#include "failure/failure.h"
#include "fakes/fake_host.h"
#include "fuzz_input.h"

namespace {

struct BoardFile {
  std::string path;
  std::string bytes;
  std::int64_t mtime_ns;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The output ends in "Runtime error NNN at SSSS:OOOO.\n" with NNN the code.
bool ReportsFailure(const std::string& out, int code) {
  const std::string tail = ".\n";
  const std::size_t line = out.rfind("Runtime error ");
  if (line == std::string::npos || out.size() - line != 14 + 3 + 4 + 9 + tail.size()) return false;
  const std::string number = out.substr(line + 14, 3);
  if (!IsDigit(number[0]) || !IsDigit(number[1]) || !IsDigit(number[2])) return false;
  return std::stoi(number) == code && out.compare(line + 17, 4, " at ") == 0 &&
         out[line + 25] == ':' && out.compare(out.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieces = fuzz::SplitInput<7>(data, size);
  const std::uint8_t flags = fuzz::ByteAt(pieces[0], 0);
  fakes::FakeHost host;
  driver::ResetRun();

  std::string system(pieces[2]);
  if ((flags & 1) == 0) {
    if (system.size() < 8) system.resize(8, '\0');
    bbsdata::WriteString(reinterpret_cast<std::uint8_t*>(system.data()), system.size(),
                         bbsdata::system_offset::kDataDir, "/board/");
  }
  std::vector<BoardFile> board = {{"/board/TARNOVEL.DAT", system, 0},
                                  {"/board/USERS.DAT", std::string(pieces[3]), 0}};
  if ((flags & 2) == 0) board.push_back({"/board/CONFRENC.DAT", std::string(pieces[4]), 0});
  for (BoardFile& file : board) {
    host.files.AddFile(file.path, file.bytes);
    file.mtime_ns = host.files.MtimeNs(file.path);
  }
  host.files.AddFile("/home/sysop/RUN.CFG", std::string(pieces[1]));
  host.files.AddFile("/home/sysop/T1.TPL", std::string(pieces[5]));
  host.files.AddFile("/home/sysop/T2.TPL", std::string(pieces[6]));
  host.files.AddDirectory("/home/sysop/BULLETIN");
  host.files.AddFile("/home/sysop/BULLETIN/OLD.TXT", "previous\r\n");
  if ((flags & 4) != 0) host.environment.variables["TARNOVEL"] = "\\board";
  if ((flags & 8) != 0) host.files.SetReadOnly("/home/sysop/BULLETIN");
  host.files.disk_full = (flags & 16) != 0;
  host.process.break_requested = (flags & 32) != 0;

  const char* argv[] = {"tnbul", "RUN.CFG"};
  const int code = driver::RunProgram(2, argv);
  if (code < 0 || code > 255) __builtin_trap();
  if (code >= 2 && code <= 254 && !ReportsFailure(host.process.stdout_bytes, code))
    __builtin_trap();
  for (const BoardFile& file : board) {
    if (host.files.Contents(file.path) != file.bytes) __builtin_trap();
    if (host.files.MtimeNs(file.path) != file.mtime_ns) __builtin_trap();
  }
  for (const std::string& path : host.files.AllPaths()) {
    if (path.find(".tnbul-") != std::string::npos) __builtin_trap();
  }

  // A run that ended early leaves its files open, as a process would; the
  // next run starts afresh on a new disk.
  driver::ResetRun();
  return 0;
}
