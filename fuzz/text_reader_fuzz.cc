// The DOS text reader over arbitrary bytes, read from a file on the fake
// disk and checked line by line against a plain model of the line rules:
// CR LF, CR or LF alone ends a line, 1Ah ends the text, a line keeps its
// first 255 characters, reading at the end gives empty lines.
//
// When the first byte is F0h or above, the file is preceded by one long line
// that puts the input right at the end of the reader's 64 KiB buffer, so
// line ends, LFs and 1Ah bytes also fall across a buffer refill.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "fakes/fake_host.h"
#include "text/dos_text_reader.h"

namespace {

std::vector<std::string> ModelLines(std::string_view bytes) {
  const std::size_t eof = bytes.find('\x1A');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(pos, end - pos < 255 ? end - pos : 255));
    pos = end;
    if (pos < bytes.size()) ++pos;  // the CR or LF
    if (pos < bytes.size() && bytes[pos] == '\n' && bytes[pos - 1] == '\r') ++pos;
  }
  return lines;
}

void CheckReader(text::DosTextReader& reader, const std::vector<std::string>& expected) {
  for (const std::string& want : expected) {
    bool at_end = true;
    if (reader.AtEnd(&at_end) != 0 || at_end) __builtin_trap();
    text::ShortString line;
    if (reader.ReadLine(&line) != 0) __builtin_trap();
    if (line.view() != want) __builtin_trap();
  }
  // At the end: no error, an empty line, and still at the end.
  for (int i = 0; i < 2; ++i) {
    bool at_end = false;
    if (reader.AtEnd(&at_end) != 0 || !at_end) __builtin_trap();
    text::ShortString line = "x";
    if (reader.ReadLine(&line) != 0 || !line.empty()) __builtin_trap();
  }
  if (reader.Close() != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fakes::FakeHost host;
  console::StartConsole();

  static text::DosTextReader reader;  // 64 KiB of buffer: not on the stack
  std::string file;
  if (size > 0 && data[0] >= 0xF0) {
    // The long line and its CR end (data[0] - F0h) bytes before the refill.
    const std::size_t lead = 64 * 1024 - 1 - (data[0] - 0xF0);
    file.assign(lead, 'a');
    file.push_back('\r');
  }
  file.append(input);
  host.files.AddFile("/T.TXT", file);
  if (reader.Open("\\T.TXT") != 0) __builtin_trap();
  CheckReader(reader, ModelLines(file));
  return 0;
}
