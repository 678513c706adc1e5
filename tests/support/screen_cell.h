// A cell of the screen model by the 1-based column and row the program
// writes at, for tests that look at what it showed.
#pragma once

#include <cstddef>

#include "console/screen.h"

namespace testsupport {

inline const console::Cell& CellAt(const console::Screen& screen, int column, int row) {
  return screen.rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

}  // namespace testsupport
