// A cell of the screen model by the 1-based column and row the program
// writes at, for tests that look at what it showed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"

namespace testsupport {

inline const console::Cell& CellAt(const console::Screen& screen, int column, int row) {
  return screen.rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

// The rows that hold text, trailing blanks cut, down to the last such row.
inline std::vector<std::string> ScreenLines(const console::Screen& screen) {
  std::vector<std::string> lines;
  for (int row = 1; row <= console::kRows; ++row) {
    std::string s;
    for (int column = 1; column <= console::kColumns; ++column) {
      s.push_back(static_cast<char>(CellAt(screen, column, row).character));
    }
    s.erase(s.find_last_not_of(' ') + 1);
    lines.push_back(s);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace testsupport
