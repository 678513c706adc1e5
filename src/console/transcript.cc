#include "console/transcript.h"

#include "console/cp437.h"

namespace console {
namespace {

// 00h shows as a blank too, so it is cut like a space.
bool IsBlank(const Cell& cell) { return cell.character == ' ' || cell.character == 0x00; }

}  // namespace

void AppendPlainRow(const Row& row, std::string* out) {
  int end = kColumns;
  while (end > 0 && IsBlank(row[end - 1])) --end;
  for (int c = 0; c < end; ++c) AppendGlyph(row[c].character, out);
  out->push_back('\n');
}

void RenderTranscript(const Screen& screen, std::string* out) {
  const std::size_t start = out->size();
  for (int i = 0; i < screen.scrolled_off.size(); ++i) AppendPlainRow(screen.scrolled_off[i], out);
  for (const Row& row : screen.rows) AppendPlainRow(row, out);
  // Drop the empty rows at the end: each is a lone "\n".
  while (out->size() > start && out->back() == '\n' &&
         (out->size() - start == 1 || (*out)[out->size() - 2] == '\n')) {
    out->pop_back();
  }
}

}  // namespace console
