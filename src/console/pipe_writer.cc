#include "console/pipe_writer.h"

#include "console/console.h"
#include "console/pipe_code.h"

namespace console {

void WritePiped(const text::ShortString& text) {
  const std::string_view bytes = text.view();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const int code = PipeCodeAt(bytes, i);
    if (code >= 0) {
      if (code <= 15) {
        SetForeground(static_cast<std::uint8_t>(code));
      } else if (code <= 23) {
        SetBackground(static_cast<std::uint8_t>(code - 16));
      }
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

void WriteLiteral(std::string_view text) {
  // A bar that ends a text opens no PipeCode, so cutting the text after each
  // bar shows it as it is; pieces are also cut to what a ShortString holds.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t bar = text.find('|', i);
    std::size_t end = bar == std::string_view::npos ? text.size() : bar + 1;
    if (end - i > text::ShortString::kCapacity) end = i + text::ShortString::kCapacity;
    WritePiped(text::ShortString(text.substr(i, end - i)));
    i = end;
  }
}

}  // namespace console
