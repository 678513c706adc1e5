// The viewer's layout and every form it writes, over arbitrary bulletins.
// Whatever the bytes, the forms carry nothing a terminal or a browser would
// obey beyond the viewer's own colour sequences, line ends and elements,
// and the text the HTML page shows is the text form's.
#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/page_render.h"

namespace {

// Removes the viewer's own SGR sequences, "\x1b[" digits and ";" then "m".
std::string WithoutSgr(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == ';')) ++end;
      if (end >= s.size() || s[end] != 'm') __builtin_trap();  // only SGR is ever sent
      i = end + 1;
      continue;
    }
    out.push_back(s[i++]);
  }
  return out;
}

// No control character but the line ends allowed: "\n" alone, or CR LF.
void CheckNoControls(std::string_view s, bool crlf) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (crlf && c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (!crlf && c == '\n') continue;
    if (c < 0x20 || c == 0x7F) __builtin_trap();
  }
}

// The bytes a terminal (8-bit ones too), a DOS console or a serial link
// acts on.
bool Obeyed(unsigned char c) {
  return c == 0x00 || (c >= 0x07 && c <= 0x0F) || c == 0x11 || c == 0x13 || c == 0x1A ||
         c == 0x1B || c == 0x7F || c == 0x90 || c == 0x98 || (c >= 0x9B && c <= 0x9F);
}

// <span class="fN">, <span class="bN"> or <span class="fN bN">.
bool IsColourSpan(std::string_view tag) {
  const std::string_view start = "<span class=\"";
  if (tag.substr(0, start.size()) != start || tag.size() < start.size() + 2) return false;
  std::string_view classes = tag.substr(start.size(), tag.size() - start.size() - 2);
  if (tag.substr(tag.size() - 2) != "\">") return false;
  const auto colour = [&](char kind, int highest) {
    if (classes.empty() || classes[0] != kind) return false;
    std::size_t n = 1;
    int value = 0;
    while (n < classes.size() && classes[n] >= '0' && classes[n] <= '9')
      value = value * 10 + (classes[n++] - '0');
    if (n == 1 || value > highest) return false;
    classes.remove_prefix(n);
    return true;
  };
  const bool fg = colour('f', 15);
  if (fg && !classes.empty()) {
    if (classes[0] != ' ') return false;
    classes.remove_prefix(1);
    if (!colour('b', 7)) return false;
  } else if (!fg && !colour('b', 7)) {
    return false;
  }
  return classes.empty();
}

// The HTML block's text as a browser shows it; traps on any element or
// entity that is not the viewer's own.
std::string Unescaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '<') {
      const std::size_t end = s.find('>', i);
      const std::string_view tag = s.substr(i, end - i + 1);
      if (tag != "</span>" && tag != "<pre class=\"tnbul\">" && tag != "</pre>" &&
          !IsColourSpan(tag))
        __builtin_trap();
      i = end + 1;
    } else if (s[i] == '&') {
      const std::size_t end = s.find(';', i);
      const std::string_view entity = s.substr(i, end - i + 1);
      if (entity == "&amp;") {
        out.push_back('&');
      } else if (entity == "&lt;") {
        out.push_back('<');
      } else if (entity == "&gt;") {
        out.push_back('>');
      } else if (entity == "&quot;") {
        out.push_back('"');
      } else {
        __builtin_trap();
      }
      i = end + 1;
    } else if (s[i] == '>') {
      __builtin_trap();
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

// Trailing blanks of each line and trailing empty lines cut.
std::string Trimmed(std::string_view s) {
  std::string out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find('\n', start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view line = s.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    out.append(line);
    out.push_back('\n');
    start = end + 1;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Lays the bytes out in pieces of `piece` bytes onto a renderer.
template <class Renderer, class... Options>
std::string Rendered(std::string_view bytes, std::size_t piece, Options... options) {
  std::string out;
  Renderer renderer(options..., &out);
  viewer::PageLayout layout(&renderer);
  for (std::size_t i = 0; i < bytes.size(); i += piece) layout.Write(bytes.substr(i, piece));
  layout.Finish();
  renderer.End();
  if (layout.cursor_row() >= layout.RowCount() || layout.RowCount() < console::kRows)
    __builtin_trap();
  if (layout.cursor_column() < 1 || layout.cursor_column() > console::kColumns) __builtin_trap();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The piece size a file is read in comes from the first byte: the forms
  // may not depend on where a read ends.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 16;

  const std::string text = Rendered<viewer::TextRenderer>(bytes, 4096);
  CheckNoControls(text, false);
  if (Rendered<viewer::TextRenderer>(bytes, piece) != text) __builtin_trap();

  const std::string terminal =
      Rendered<viewer::TerminalRenderer>(bytes, piece, console::RenderOptions{true});
  CheckNoControls(WithoutSgr(terminal), false);

  const std::string utf8 = Rendered<viewer::AnsiRenderer>(bytes, piece, viewer::AnsiGlyphs::kUtf8);
  CheckNoControls(WithoutSgr(utf8), true);

  const std::string ansi = Rendered<viewer::AnsiRenderer>(bytes, piece, viewer::AnsiGlyphs::kCp437);
  const std::string ansi_text = WithoutSgr(ansi);
  for (std::size_t i = 0; i < ansi_text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(ansi_text[i]);
    if (c == '\r' && i + 1 < ansi_text.size() && ansi_text[i + 1] == '\n') {
      ++i;
    } else if (Obeyed(c)) {
      __builtin_trap();
    }
  }

  const std::string html = Rendered<viewer::HtmlBlockRenderer>(bytes, piece);
  CheckNoControls(html, false);
  // What the browser shows (the line end after <pre> is dropped) is the text.
  std::string shown = Unescaped(html);
  if (shown.substr(0, 1) != "\n") __builtin_trap();
  shown.erase(0, 1);
  std::string glyph_text = Trimmed(text);
  // The HTML shows 00h and a blank alike; FFh as a no-break space.
  if (Trimmed(shown) != glyph_text) __builtin_trap();
  return 0;
}
