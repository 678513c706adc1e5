#include "text/dos_text_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace text {
namespace {

constexpr int kCarriageReturn = 0x0D;
constexpr int kLineFeed = 0x0A;
constexpr int kEndOfText = 0x1A;

// Whether c ends the characters of a line: a line end or 1Ah. A
// byte from 32 up is passed with one comparison (typical 13.86 -> 13.62
// million instructions, ten bulletins 26.0 -> 25.2).
bool EndsRun(std::uint8_t c) {
  constexpr std::uint32_t kEnds = std::uint32_t{1} << kCarriageReturn |
                                  std::uint32_t{1} << kLineFeed | std::uint32_t{1} << kEndOfText;
  return c < 32 && (kEnds >> c & 1) != 0;
}

// Where the run that starts at begin ends: the first byte that ends it, or
// limit. Eight bytes at a time while none of them is below 32 (the typical
// run's template lines 242,000 -> 60,000 instructions); a word that holds
// one is gone through a byte at a time, a tab or an escape being passed.
std::size_t RunEnd(const unsigned char* data, std::size_t begin, std::size_t limit) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  std::size_t end = begin;
  for (;;) {
    for (std::uint64_t word; end + 8 <= limit; end += 8) {
      std::memcpy(&word, data + end, 8);
      // Not 0 exactly when some byte of the word is below 32.
      if (((word - 32 * kOnes) & ~word & 128 * kOnes) != 0) break;
    }
    const std::size_t stop = std::min(limit, end + 8);
    while (end < stop && !EndsRun(data[end])) ++end;
    if (end < stop || end == limit) return end;
  }
}

}  // namespace

std::uint8_t DosTextReader::Open(std::string_view dos_name) {
  if (open_) {
    if (std::uint8_t failure = Close()) return failure;
  }
  platform::FileHandle handle;
  if (std::uint8_t failure = platform::DosOpenRead(dos_name, &handle)) return failure;
  handle_ = handle;
  name_.assign(dos_name);
  open_ = true;
  file_done_ = false;
  text_done_ = false;
  position_ = 0;
  filled_ = 0;
  line_ends_ = {};
  return 0;
}

std::uint8_t DosTextReader::Fill() {
  if (position_ < filled_ || file_done_) return 0;
  std::size_t got = 0;
  int error = platform::Files().Read(handle_, buffer_, kBufferSize, &got);
  if (error != 0) return platform::FailureNumberFromErrno(error, platform::FileOperation::kRead);
  position_ = 0;
  filled_ = got;
  if (got == 0) file_done_ = true;
  return 0;
}

std::uint8_t DosTextReader::Peek(int* c) {
  *c = -1;
  if (!open_) return platform::kFileNotOpen;
  if (text_done_) return 0;
  if (std::uint8_t failure = Fill()) return failure;
  if (position_ >= filled_) return 0;
  int byte = buffer_[position_];
  if (byte == kEndOfText) {
    text_done_ = true;
    return 0;
  }
  *c = byte;
  return 0;
}

std::uint8_t DosTextReader::Next(int* c) {
  if (std::uint8_t failure = Peek(c)) return failure;
  if (*c != -1) ++position_;
  return 0;
}

std::uint8_t DosTextReader::ReadLine(ShortString* line) {
  line->Assign("");
  for (;;) {
    // The characters before the next line end or 1Ah that the buffer holds
    // are taken in one piece; the byte after them goes the way below.
    if (open_ && !text_done_ && position_ < filled_) {
      const unsigned char* data = buffer_;
      const std::size_t limit =
          std::min(filled_, position_ + (ShortString::kCapacity - line->size()));
      const std::size_t end = RunEnd(data, position_, limit);
      if (end > position_) {
        *line += std::string_view(reinterpret_cast<const char*>(data + position_), end - position_);
        position_ = end;
        if (line->size() == ShortString::kCapacity) {
          if (std::uint8_t failure = SkipToLineEnd()) return failure;
        }
        continue;
      }
    }
    int c;
    if (std::uint8_t failure = Next(&c)) return failure;
    if (c == -1) return 0;
    if (c == kCarriageReturn) {
      if (std::uint8_t failure = Peek(&c)) return failure;
      if (c == kLineFeed) {
        ++position_;
        ++line_ends_.crlf;
      } else {
        ++line_ends_.cr;
      }
      return 0;
    }
    if (c == kLineFeed) {
      ++line_ends_.lf;
      return 0;
    }
    line->push_back(static_cast<std::uint8_t>(c));
    if (line->size() == ShortString::kCapacity) {
      if (std::uint8_t failure = SkipToLineEnd()) return failure;
    }
  }
}

std::uint8_t DosTextReader::SkipToLineEnd() {
  // The rest of a full line is dropped a buffer at a time, not a byte at a
  // time, so a line of a gigabyte costs about what reading it does.
  for (;;) {
    if (text_done_) return 0;
    if (std::uint8_t failure = Fill()) return failure;
    if (position_ >= filled_) return 0;
    const unsigned char* data = buffer_;
    const unsigned char* begin = data + position_;
    const std::size_t n = filled_ - position_;
    const unsigned char* end = begin + n;
    for (int stop : {kCarriageReturn, kLineFeed, kEndOfText}) {
      if (const void* at = std::memchr(begin, stop, static_cast<std::size_t>(end - begin))) {
        end = static_cast<const unsigned char*>(at);
      }
    }
    position_ = static_cast<std::size_t>(end - data);
    if (position_ < filled_) return 0;  // the line end (or 1Ah) is next
  }
}

std::uint8_t DosTextReader::AtEnd(bool* at_end) {
  int c;
  std::uint8_t failure = Peek(&c);
  *at_end = c == -1;
  return failure;
}

DosTextReader::~DosTextReader() {
  if (open_) (void)Close();
}

std::uint8_t DosTextReader::Close() {
  if (!open_) return platform::kFileNotOpen;
  open_ = false;
  int error = platform::Files().Close(handle_);
  handle_ = -1;
  return platform::FailureNumberFromErrno(error, platform::FileOperation::kClose);
}

}  // namespace text
