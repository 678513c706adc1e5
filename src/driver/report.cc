#include "driver/report.h"

#include "console/pipe_writer.h"
#include "text/short_string.h"

namespace driver {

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
        console::WriteLiteral(piece.text);
      } else {
        console::WritePiped(text::ShortString(piece.text));
      }
    }
    console::WritePiped("|07\r\n");
  }
}

}  // namespace driver
