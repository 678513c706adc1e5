#include "console/pipe_writer.h"

#include "console/console.h"

namespace console {
namespace {

bool IsDigit(std::uint8_t c, std::uint8_t highest) { return c >= '0' && c <= highest; }

void ApplyPipeCode(int value) {
  if (value <= 15) {
    SetForeground(static_cast<std::uint8_t>(value));
  } else if (value <= 23) {
    SetBackground(static_cast<std::uint8_t>(value - 16));
  }
  // 24-29 are consumed and do nothing.
}

}  // namespace

void WritePiped(const text::ShortString& text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (text[i] == '|' && i + 2 < n && IsDigit(text[i + 1], '2') && IsDigit(text[i + 2], '9')) {
      ApplyPipeCode((text[i + 1] - '0') * 10 + (text[i + 2] - '0'));
      i += 3;
    } else {
      PutChar(text[i]);
      ++i;
    }
  }
  AfterConsoleWrite();
}

void WritePipedAt(std::uint8_t column, std::uint8_t row, const text::ShortString& text) {
  GotoXY(column, row);
  WritePiped(text);
}

}  // namespace console
