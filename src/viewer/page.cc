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

struct PageSurface {
  Page& page;
  int& cursor_column;
  std::uint8_t attribute;
  console::Cell& CellAtCursor() { return page.rows[page.cursor_row][cursor_column - 1]; }
  // Where the console scrolls, the page grows by the same blank row.
  void LineFeed() {
    ++page.cursor_row;
    if (page.cursor_row == page.rows.size()) page.rows.push_back(BlankRow(page.attribute));
  }
};

}  // namespace

void StartPage(Page& page) {
  page.rows.assign(console::kRows, BlankRow(console::kStartAttribute));
  page.cursor_column = 1;
  page.cursor_row = 0;
  page.attribute = console::kStartAttribute;
}

void PutCharOnPage(Page& page, std::uint8_t c) {
  PageSurface surface{page, page.cursor_column, page.attribute};
  console::ApplyCharacterRule(surface, c);
}

void WritePipedOnPage(Page& page, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const int code = console::PipeCodeAt(text, i);
    if (code >= 0) {
      page.attribute = console::AttributeAfterPipeCode(page.attribute, code);
      i += 3;
    } else {
      PutCharOnPage(page, static_cast<std::uint8_t>(text[i]));
      ++i;
    }
  }
}

bool RowIsEmpty(const console::Row& row) {
  for (const console::Cell& cell : row) {
    if (CellShowsSomething(cell)) return false;
  }
  return true;
}

std::size_t ShownRowCount(const Page& page) {
  std::size_t n = page.rows.size();
  while (n > 0 && RowIsEmpty(page.rows[n - 1])) --n;
  return n;
}

}  // namespace viewer
