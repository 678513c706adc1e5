// Reads DOS text files (RunConfig, templates) line by line.
//
// A line ends at CR; an LF directly after that CR belongs to the line end;
// any other LF is an ordinary character. The byte 1Ah ends the text. Reading
// at the end gives an empty line and no error. Only the first 255 characters
// of a line are kept and the rest of it is skipped. A last line without a
// line end is still a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_system.h"
#include "text/short_string.h"

namespace text {

class DosTextReader {
 public:
  DosTextReader() = default;
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;

  // Opens an existing file by its DOS name. Returns 0 or a failure number.
  std::uint8_t Open(std::string_view dos_name);
  // Reads from a block of memory instead of a file (fuzzing, unit tests).
  void OpenMemory(std::string_view bytes);

  // Reads the next line into *line. Returns 0 or a failure number.
  std::uint8_t ReadLine(ShortString* line);
  // Sets *at_end: true when nothing is left before the end of the file or a
  // 1Ah byte. Returns 0 or a failure number.
  std::uint8_t AtEnd(bool* at_end);

  // Closes the file (a memory reader closes at once). Returns 0 or a
  // failure number.
  std::uint8_t Close();
  bool IsOpen() const { return open_; }

 private:
  // Makes sure the buffer holds at least one byte unless the file is done.
  std::uint8_t Fill();
  // Takes the next byte, or -1 at the end of the text; 0 or failure number.
  std::uint8_t Next(int* c);
  std::uint8_t Peek(int* c);

  static constexpr std::size_t kBufferSize = 64 * 1024;
  platform::FileHandle handle_ = -1;
  bool open_ = false;
  bool from_memory_ = false;
  bool file_done_ = false;  // no more bytes from the file
  bool text_done_ = false;  // a 1Ah byte was reached
  std::string_view memory_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  unsigned char buffer_[kBufferSize];
};

}  // namespace text
