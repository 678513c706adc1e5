/*
 * Turns a byte stream into finished rows: Write feeds Take, which filters out the pipe codes and
 * passes the rest to PutChar, and the console's character rules then write into open_ through
 * PageSurface. Rows leave at the front of open_ in LineFeed. Finish hands on the remainder, so the
 * sink has the final screen only after it.
 */
#include "viewer/page.h"

#include "console/character_rules.h"
#include "console/pipe_code.h"

namespace viewer {
namespace {

console::Row BlankRow(std::uint8_t attribute) {
  console::Row row;
  row.fill(console::Cell{' ', attribute});
  return row;
}

}  // namespace

// The page as a surface of the console's character rules.
struct PageSurface {
  PageLayout& page;
  int& cursor_column;
  std::uint8_t attribute;
  console::Cell& CellAtCursor() {
    return page.open_[page.cursor_row_ - page.first_open_][cursor_column - 1];
  }
  void LineFeed() { page.LineFeed(); }
};

PageLayout::PageLayout(RowSink* sink)
    : sink_(sink), open_(console::kRows, BlankRow(console::kStartAttribute)) {}

void PageLayout::LineFeed() {
  // Where the console scrolls, the page grows by the same blank row.
  ++cursor_row_;
  // The new row must exist before the loop empties everything above the cursor. The first time,
  // cursor_row_ becomes 25 with RowCount() 25: a 26th row is added, row 24 goes out and row 25 is
  // left at the front.
  if (cursor_row_ == RowCount()) open_.push_back(BlankRow(attribute_));
  while (first_open_ < cursor_row_) {
    if (sink_ != nullptr) sink_->TakeRow(open_.front());
    open_.pop_front();
    ++first_open_;
  }
}

void PageLayout::PutChar(std::uint8_t c) {
  PageSurface surface{*this, cursor_column_, attribute_};
  console::ApplyCharacterRule(surface, c);
}

void PageLayout::Take(std::uint8_t c) {
  if (held_count_ == 0) {
    if (c == '|') {
      held_[held_count_++] = '|';
    } else {
      PutChar(c);
    }
  } else if (held_count_ == 1) {
    if (c >= '0' && c <= '2') {
      held_[held_count_++] = static_cast<char>(c);
      return;
    }
    held_count_ = 0;
    PutChar('|');
    // held_count_ is 0 by now, so this recurses just once. In "||07" the first bar is shown and
    // the second starts a code that sets the colour.
    Take(c);  // perhaps the bar of the next code
  } else {
    held_count_ = 0;
    if (c >= '0' && c <= '9') {
      attribute_ = console::AttributeAfterPipeCode(attribute_, (held_[1] - '0') * 10 + (c - '0'));
      return;
    }
    PutChar('|');
    PutChar(static_cast<std::uint8_t>(held_[1]));
    Take(c);
  }
}

void PageLayout::Write(std::string_view piece) {
  for (const char ch : piece) {
    if (ended_) return;
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == 0x1A) {
      Finish();
    } else {
      Take(c);
    }
  }
}

void PageLayout::Finish() {
  if (!ended_) {
    // Held characters go in before the rows are drained, because PutChar needs the cursor's row in
    // open_. A second call finds nothing to do.
    for (int i = 0; i < held_count_; ++i) PutChar(static_cast<std::uint8_t>(held_[i]));
    held_count_ = 0;
    ended_ = true;
  }
  while (!open_.empty()) {
    if (sink_ != nullptr) sink_->TakeRow(open_.front());
    open_.pop_front();
    ++first_open_;
  }
}

bool RowIsEmpty(const console::Row& row) {
  for (const console::Cell& cell : row) {
    if (CellShowsSomething(cell)) return false;
  }
  return true;
}

bool RowHasGlyph(const console::Row& row) {
  for (const console::Cell& cell : row) {
    if (!CellIsBlank(cell)) return true;
  }
  return false;
}

}  // namespace viewer
