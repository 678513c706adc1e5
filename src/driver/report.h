// The lines of a check report, written to the console at the end. A line is
// made of pieces: fixed text with its |nn colour codes, and literal text
// (names from files, host paths) that is shown exactly, a bar included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace driver {

struct ReportPiece {
  bool literal = false;
  std::string text;
};
using ReportLine = std::vector<ReportPiece>;

inline ReportPiece Piped(std::string_view text) { return {false, std::string(text)}; }
inline ReportPiece Literal(std::string_view text) { return {true, std::string(text)}; }

class Report {
 public:
  void Add(ReportLine line) { lines_.push_back(std::move(line)); }
  void Heading(std::string_view title) { Add({Piped("|15"), Piped(title)}); }
  // A line of its own below the one it explains, counted.
  void Problem(ReportLine what, int indent);
  void Warning(ReportLine what, int indent);

  int problems() const { return problems_; }
  int warnings() const { return warnings_; }

  // On a terminal every line through WritePiped, each ended with CR LF;
  // elsewhere each a closing line, plain and whole (failure::AddClosingLine).
  void Show() const;

 private:
  std::vector<ReportLine> lines_;
  int problems_ = 0;
  int warnings_ = 0;
};

}  // namespace driver
