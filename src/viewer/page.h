// A page: what the console shows of a text that may be longer than its 25
// rows. It starts as the console's blank screen (25 rows in attribute 07h)
// and follows the console's character rules; where the console would
// scroll, the page adds a blank row in CurrentAttribute instead, so its rows
// are exactly those the console would have scrolled off followed by its
// final screen. Nothing moves the cursor up, so a row the cursor has left
// never changes again: it is handed on at once, and the page holds at most
// the console's 25 rows whatever the length of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "console/screen.h"

namespace viewer {

// Takes a page's rows in order, each once it is final.
class RowSink {
 public:
  virtual void TakeRow(const console::Row& row) = 0;

 protected:
  ~RowSink() = default;
};

class PageLayout {
 public:
  // With a null sink the rows are only counted.
  explicit PageLayout(RowSink* sink);

  // Lays out the next piece of a text as the pipe colour writer does:
  // PipeCodes (which may be cut between pieces) change the attribute, every
  // other byte is a character. The text ends at its first 1Ah, as DOS text
  // does: nothing after it is laid out.
  void Write(std::string_view piece);
  // Ends the text (a bar held for a PipeCode that did not come is a
  // character after all) and hands on the rows still open.
  void Finish();

  // The page's rows so far: the console's 25, plus one per scroll.
  std::size_t RowCount() const { return first_open_ + open_.size(); }
  int cursor_column() const { return cursor_column_; }    // 1-based
  std::size_t cursor_row() const { return cursor_row_; }  // 0-based, from the first row
  std::uint8_t attribute() const { return attribute_; }

 private:
  friend struct PageSurface;
  void Take(std::uint8_t c);
  void PutChar(std::uint8_t c);
  void LineFeed();

  RowSink* sink_;
  std::deque<console::Row> open_;  // the rows from first_open_ on
  std::size_t first_open_ = 0;
  int cursor_column_ = 1;
  std::size_t cursor_row_ = 0;
  std::uint8_t attribute_ = console::kStartAttribute;
  // The start of a PipeCode seen so far: a bar, then a digit 0-2.
  char held_[2] = {};
  int held_count_ = 0;
  bool ended_ = false;
};

// A blank: a space or 00h, which the screen shows as one.
inline bool CellIsBlank(const console::Cell& cell) {
  return cell.character == ' ' || cell.character == 0x00;
}
// A cell shows something: a glyph, or a background other than black.
inline bool CellShowsSomething(const console::Cell& cell) {
  return !CellIsBlank(cell) || (cell.attribute & 0x70) != 0;
}
// A row shows nothing: every cell blank on black.
bool RowIsEmpty(const console::Row& row);
// A row has a glyph: a cell that is not blank, whatever its colours.
bool RowHasGlyph(const console::Row& row);

}  // namespace viewer
