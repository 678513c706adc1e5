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

}  // namespace console
