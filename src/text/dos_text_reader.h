// Reads DOS text files (RunConfig, templates) line by line, so that a file
// saved by a Linux editor reads as the same lines as its DOS copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "text/short_string.h"

namespace text {

// How many lines of what was read so far ended in each way.
struct LineEndCounts {
  std::uint32_t crlf = 0;
  std::uint32_t cr = 0;
  std::uint32_t lf = 0;
};

class DosTextReader {
 public:
  DosTextReader() = default;
  // Closes a file left open by a run that stopped (nothing to report then).
  ~DosTextReader();
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;

  // Opens an existing file by its DOS name. Returns 0 or a failure number.
  std::uint8_t Open(std::string_view dos_name);

  // Reads the next line into *line. A line ends at CR LF, CR or LF alone;
  // the byte 1Ah ends the text; a last line without a line end is still a
  // line; only its first 255 characters are kept; at the end the line is
  // empty and no error. Returns 0 or a failure number.
  std::uint8_t ReadLine(ShortString* line);
  // Sets *at_end: true when nothing is left before the end of the file or a
  // 1Ah byte. Returns 0 or a failure number.
  std::uint8_t AtEnd(bool* at_end);

  // Closes the file. Returns 0 or a failure number.
  std::uint8_t Close();
  bool IsOpen() const { return open_; }
  // The DOS name given to Open, for messages.
  std::string_view name() const { return name_; }
  // Counted since Open.
  const LineEndCounts& line_ends() const { return line_ends_; }

 private:
  // Makes sure the buffer holds at least one byte unless the file is done.
  std::uint8_t Fill();
  // Takes the next byte, or -1 at the end of the text; 0 or failure number.
  std::uint8_t Next(int* c);
  std::uint8_t Peek(int* c);
  // Moves past the rest of a line that has filled its 255 characters, up to
  // its line end or a 1Ah byte.
  std::uint8_t SkipToLineEnd();

  static constexpr std::size_t kBufferSize = 64 * 1024;
  platform::FileHandle handle_ = -1;
  bool open_ = false;
  bool file_done_ = false;  // no more bytes from the file
  bool text_done_ = false;  // a 1Ah byte was reached
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  LineEndCounts line_ends_;
  std::string name_;
  unsigned char buffer_[kBufferSize];
};

}  // namespace text
