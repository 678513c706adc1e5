#include "driver/report.h"

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/pipe_code.h"
#include "console/pipe_writer.h"
#include "failure/failure.h"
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

namespace {

// A line as plain text: colour codes dropped, every byte its glyph in UTF-8,
// as the transcript writes the screen.
std::string PlainText(const ReportLine& line) {
  std::string out;
  for (const ReportPiece& piece : line) {
    for (std::size_t i = 0; i < piece.text.size(); ++i) {
      if (!piece.literal && console::PipeCodeAt(piece.text, i) >= 0) {
        i += 2;
        continue;
      }
      console::AppendGlyph(static_cast<std::uint8_t>(piece.text[i]), &out);
    }
  }
  return out;
}

}  // namespace

void Report::Show() const {
  // Off a terminal (cron mail, a pipe) the lines come after the transcript,
  // whole: a path cut at 80 columns cannot be copied.
  if (!console::OnTerminal()) {
    failure::AddClosingLine("");
    for (const ReportLine& line : lines_) failure::AddClosingLine(PlainText(line));
    return;
  }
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
