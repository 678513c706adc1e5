// Turns what `tmux capture-pane -p -e` shows into cells a person would tell
// apart: for each row, its 80 glyphs, then each cell's DOS foreground (hex
// 0-f, "-" on a blank, whose foreground cannot be seen) and background
// (0-7). Bold on a dark foreground counts as the bright one, as DOS-era
// terminals show it; the terminal's default colours count as light grey on
// black. So captures of the same picture compare equal however its colours
// were sent.
//
// Usage: tnbul-test-cells < capture > cells
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 80;
// ANSI colour order to DOS order.
constexpr int kDosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Attributes {
  int fg = 7;
  int bg = 0;
  bool bold = false;
};

void ApplySgr(const std::string& params, Attributes* a) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : params + ";") {
    if (c == ';') {
      values.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    }
  }
  for (int v : values) {
    if (v == 0) {
      *a = Attributes{};
    } else if (v == 1) {
      a->bold = true;
    } else if (v == 22) {
      a->bold = false;
    } else if (v >= 30 && v <= 37) {
      a->fg = kDosOfAnsi[v - 30];
    } else if (v == 39) {
      a->fg = 7;
    } else if (v >= 40 && v <= 47) {
      a->bg = kDosOfAnsi[v - 40];
    } else if (v == 49) {
      a->bg = 0;
    } else if (v >= 90 && v <= 97) {
      a->fg = kDosOfAnsi[v - 90] + 8;
    } else {
      std::fprintf(stderr, "tnbul-test-cells: unexpected SGR %d\n", v);
    }
  }
}

struct Cell {
  std::string glyph = " ";
  char fg = '-';
  char bg = '0';
};

}  // namespace

int main() {
  std::string line;
  Attributes a;  // tmux carries attributes from line to line
  while (std::getline(std::cin, line)) {
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7e)) ++end;
        if (end < line.size() && line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), &a);
        i = end + 1;
        continue;
      }
      std::size_t length = 1;
      const unsigned char b = static_cast<unsigned char>(line[i]);
      if (b >= 0xF0) {
        length = 4;
      } else if (b >= 0xE0) {
        length = 3;
      } else if (b >= 0xC0) {
        length = 2;
      }
      Cell cell;
      cell.glyph = line.substr(i, length);
      int fg = a.fg;
      if (a.bold && fg < 8) fg += 8;
      const bool blank = cell.glyph == " " || cell.glyph == "\xc2\xa0";
      cell.fg = blank ? '-' : "0123456789abcdef"[fg];
      cell.bg = static_cast<char>('0' + a.bg);
      cells.push_back(cell);
      i += length;
    }
    cells.resize(kColumns);
    std::string glyphs, fgs, bgs;
    for (const Cell& cell : cells) {
      glyphs += cell.glyph;
      fgs += cell.fg;
      bgs += cell.bg;
    }
    std::cout << "text " << glyphs << "\nfg   " << fgs << "\nbg   " << bgs << "\n";
  }
}
