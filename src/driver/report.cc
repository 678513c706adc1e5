#include "driver/report.h"

#include <algorithm>

#include "console/pipe_writer.h"
#include "text/short_string.h"

namespace driver {
namespace {

// A bar that ends a text opens no PipeCode, so cutting literal text after
// each bar shows it as it is; pieces are also cut to the 255 characters a
// ShortString holds.
void WriteLiteral(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t bar = text.find('|', i);
    std::size_t end = bar == std::string_view::npos ? text.size() : bar + 1;
    end = std::min(end, i + text::ShortString::kCapacity);
    console::WritePiped(text::ShortString(text.substr(i, end - i)));
    i = end;
  }
}

}  // namespace

void Report::Problem(ReportLine what, int indent) {
  ++problems_;
  ReportLine line{Piped(std::string(indent, ' ') + "|12problem: |07")};
  line.insert(line.end(), what.begin(), what.end());
  Add(std::move(line));
}

void Report::Warning(ReportLine what, int indent) {
  ++warnings_;
  ReportLine line{Piped(std::string(indent, ' ') + "|14warning: |07")};
  line.insert(line.end(), what.begin(), what.end());
  Add(std::move(line));
}

void Report::Show() const {
  for (const ReportLine& line : lines_) {
    for (const ReportPiece& piece : line) {
      if (piece.literal) {
        WriteLiteral(piece.text);
      } else {
        console::WritePiped(text::ShortString(piece.text));
      }
    }
    console::WritePiped("|07\r\n");
  }
}

}  // namespace driver
