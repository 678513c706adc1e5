#include "viewer/view.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "platform/host.h"
#include "viewer/page_render.h"
#include "viewer/view_options.h"

namespace viewer {
namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

// Standard error gets "tnbul-view: " + message + "\n".
void Complain(const std::string& message) {
  platform::Proc().WriteStderr("tnbul-view: " + message + "\n");
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Reads a whole file (or standard input for "-"). Returns false after
// complaining.
bool ReadInput(const std::string& name, std::string* bytes) {
  bytes->clear();
  const bool from_stdin = name == "-";
  const std::string shown = from_stdin ? "standard input" : name;
  platform::FileHandle handle = -1;
  if (!from_stdin) {
    const int error = platform::Files().OpenRead(name, &handle);
    if (error != 0) {
      Complain(shown + ": " + ErrnoText(error));
      return false;
    }
  }
  std::string piece(kReadPiece, '\0');
  int error = 0;
  for (;;) {
    std::size_t got = 0;
    error = from_stdin ? platform::Proc().ReadStdin(piece.data(), piece.size(), &got)
                       : platform::Files().Read(handle, piece.data(), piece.size(), &got);
    if (error != 0 || got == 0) break;
    if (bytes->size() + got > kMaxInputBytes) {
      if (!from_stdin) platform::Files().Close(handle);
      Complain(shown + ": larger than 16 MiB, too large for a bulletin");
      return false;
    }
    bytes->append(piece.data(), got);
  }
  // Closing a file that was only read cannot lose anything.
  if (!from_stdin) platform::Files().Close(handle);
  if (error != 0) {
    Complain(shown + ": " + ErrnoText(error));
    return false;
  }
  return true;
}

// The most rows a text can lay out to: every line feed and every 80
// characters add at most one to the console's 25.
std::size_t MostRows(std::string_view text) {
  return console::kRows + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
         text.size() / console::kColumns;
}

std::string DefaultTitle(const std::vector<std::string>& files) {
  std::string title;
  for (const std::string& file : files) {
    if (!title.empty()) title += ", ";
    title += file == "-" ? "standard input" : file;
  }
  return title;
}

void RenderStream(const Page& page, Form form, console::RenderOptions terminal, std::string* out) {
  switch (form) {
    case Form::kShown:
      RenderPageForTerminal(page, terminal, out);
      return;
    case Form::kAnsi:
      RenderPageAnsi(page, AnsiGlyphs::kCp437, out);
      return;
    case Form::kUtf8:
      RenderPageAnsi(page, AnsiGlyphs::kUtf8, out);
      return;
    case Form::kText:
    case Form::kHtml:
      RenderPageText(page, out);
      return;
  }
}

}  // namespace

void LayOutBulletin(std::string_view bytes, Page* page) {
  const std::size_t end = bytes.find('\x1a');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  StartPage(*page);
  WritePipedOnPage(*page, bytes);
}

int RunViewer(const std::vector<std::string>& args) {
  ViewOptions options;
  std::string error;
  if (!ParseViewOptions(args, &options, &error)) {
    Complain(error);
    platform::Proc().WriteStderr("Try 'tnbul-view --help'.\n");
    return 2;
  }
  if (options.help) {
    platform::Proc().WriteStdout(kViewUsage);
    return 0;
  }
  Form form = options.form;
  console::RenderOptions terminal;
  if (form == Form::kShown) {
    const console::OutputChoice choice = console::ChooseOutput();
    if (!choice.on_terminal) form = Form::kText;
    terminal.colour = choice.colour;
  }

  int status = 0;
  std::string bytes;
  std::string out;
  Page page;
  // An HTML page is written whole or not at all: a page with a bulletin
  // missing is worse than none.
  std::string html;
  if (form == Form::kHtml) {
    AppendHtmlStart(options.title.value_or(DefaultTitle(options.files)), &html);
  }
  for (const std::string& file : options.files) {
    if (!ReadInput(file, &bytes)) {
      status = 1;
      continue;
    }
    if (MostRows(bytes) > kMaxPageRows) {
      Complain((file == "-" ? std::string("standard input") : file) +
               ": more than 200000 rows, too long for a bulletin");
      status = 1;
      continue;
    }
    LayOutBulletin(bytes, &page);
    if (form == Form::kHtml) {
      AppendHtmlBlock(page, &html);
    } else {
      out.clear();
      RenderStream(page, form, terminal, &out);
      platform::Proc().WriteStdout(out);
    }
  }
  if (form == Form::kHtml && status == 0) {
    AppendHtmlEnd(&html);
    platform::Proc().WriteStdout(html);
  }
  // A page cut short on a full disk is no page.
  const int write_error = platform::Proc().StdoutError();
  if (write_error != 0) {
    Complain("standard output: " + ErrnoText(write_error));
    return 1;
  }
  return status;
}

}  // namespace viewer
