#include "viewer/view.h"

#include <cstring>
#include <memory>
#include <new>

#include "console/console.h"
#include "platform/function_ref.h"
#include "platform/host.h"
#include "viewer/page.h"
#include "viewer/page_render.h"
#include "viewer/view_options.h"

namespace viewer {
namespace {

// A piece read and laid out at a time; the forms' bytes for it (at most
// about 25 per byte read, in HTML) are written before the next is read.
constexpr std::size_t kReadPiece = 16 * 1024;

// A name as messages give it.
std::string ShownName(const std::string& name) {
  return name == "-" ? "standard input" : PrintableName(name);
}

// Standard error gets "tnbul-view: " + message + "\n".
void Complain(const std::string& message) {
  platform::Proc().WriteStderr("tnbul-view: " + message + "\n");
}

std::string ErrnoText(int error) { return std::strerror(error); }

// One input: a file held open, or standard input.
struct Input {
  std::string name;
  bool from_stdin = false;
  platform::FileHandle handle = -1;
  bool open = false;
};

bool OpenInput(const std::string& name, Input* input) {
  input->name = name;
  input->from_stdin = name == "-";
  if (input->from_stdin) return true;
  const int error = platform::Files().OpenRead(name, &input->handle);
  if (error != 0) {
    Complain(ShownName(name) + ": " + ErrnoText(error));
    return false;
  }
  input->open = true;
  return true;
}

void CloseInput(Input* input) {
  // Closing a file that was only read cannot lose anything.
  if (input->open) platform::Files().Close(input->handle);
  input->open = false;
}

// Reads an input to its end in pieces, each laid out as it comes, and ends
// the layout; false after complaining (a failed read, too large, too long).
// What was laid out before a failure stays laid out.
bool LayOutInput(Input* input, PageLayout* layout, platform::FunctionRef<void()> after_piece) {
  const std::string shown = ShownName(input->name);
  std::string piece(kReadPiece, '\0');
  std::size_t total = 0;
  for (;;) {
    std::size_t got = 0;
    const int error = input->from_stdin
                          ? platform::Proc().ReadStdin(piece.data(), piece.size(), &got)
                          : platform::Files().Read(input->handle, piece.data(), piece.size(), &got);
    if (error != 0) {
      Complain(shown + ": " + ErrnoText(error));
      return false;
    }
    if (got == 0) break;
    total += got;
    if (total > kMaxInputBytes) {
      Complain(shown + ": larger than 16 MiB, too large for a bulletin");
      return false;
    }
    layout->Write(std::string_view(piece.data(), got));
    if (layout->RowCount() > kMaxPageRows) {
      Complain(shown + ": more than 200000 rows, too long for a bulletin");
      return false;
    }
    after_piece();
  }
  layout->Finish();
  return true;
}

std::string DefaultTitle(const std::vector<std::string>& files) {
  std::string title;
  for (const std::string& file : files) {
    if (!title.empty()) title += ", ";
    title += file == "-" ? "standard input" : file;
  }
  return title;
}

std::unique_ptr<PageRenderer> RendererFor(Form form, console::RenderOptions terminal,
                                          std::string* out) {
  switch (form) {
    case Form::kShown:
      return std::make_unique<TerminalRenderer>(terminal, out);
    case Form::kAnsi:
      return std::make_unique<AnsiRenderer>(AnsiGlyphs::kCp437, out);
    case Form::kUtf8:
      return std::make_unique<AnsiRenderer>(AnsiGlyphs::kUtf8, out);
    case Form::kText:
      return std::make_unique<TextRenderer>(out);
    case Form::kHtml:
      return std::make_unique<HtmlBlockRenderer>(out);
  }
  return nullptr;
}

// Shows the files in the form; returns the exit code.
int ShowFiles(const ViewOptions& options, Form form, console::RenderOptions terminal) {
  std::string out;
  const auto flush = [&] {
    platform::Proc().WriteStdout(out);
    out.clear();
  };
  std::vector<Input> inputs(options.files.size());
  int status = 0;
  // An HTML page is begun only when every file opens: a page with a
  // bulletin missing is worse than none. A file that fails later ends its
  // block where it failed, and the exit code says so.
  if (form == Form::kHtml) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (!OpenInput(options.files[i], &inputs[i])) status = 1;
    }
    if (status != 0) {
      for (Input& input : inputs) CloseInput(&input);
      return status;
    }
    AppendHtmlStart(options.title.value_or(DefaultTitle(options.files)), &out);
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Input& input = inputs[i];
    if (form != Form::kHtml && !OpenInput(options.files[i], &input)) {
      status = 1;
      continue;
    }
    const std::unique_ptr<PageRenderer> renderer = RendererFor(form, terminal, &out);
    PageLayout layout(renderer.get());
    if (!LayOutInput(&input, &layout, flush)) status = 1;
    CloseInput(&input);
    renderer->End();
    flush();
    if (platform::Proc().StdoutError() != 0) break;
  }
  if (form == Form::kHtml) {
    AppendHtmlEnd(&out);
    flush();
  }
  return status;
}

}  // namespace

std::string PrintableName(std::string_view name) {
  std::string shown;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[k]); };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char b = byte(i);
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F)) {
      shown.push_back('?');
    } else if (b == 0xC2 && i + 1 < name.size() && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) {
      shown.push_back('?');  // a C1 control written in UTF-8
      ++i;
    } else if (b >= 0xC2 && b <= 0xF4) {
      // A UTF-8 sequence is kept whole, so its continuation bytes
      // (80h-BFh) are not taken for C1 controls.
      std::size_t end = i + 1;
      const std::size_t need = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
      while (end < name.size() && end - i <= need && (byte(end) & 0xC0) == 0x80) ++end;
      if (end - i == need + 1) {
        shown.append(name.substr(i, need + 1));
        i = end - 1;
      } else {
        shown.push_back(static_cast<char>(b));
      }
    } else {
      shown.push_back(static_cast<char>(b));
    }
  }
  return shown;
}

int RunViewer(const std::vector<std::string>& args) {
  ViewOptions options;
  std::string error;
  if (!ParseViewOptions(args, &options, &error)) {
    Complain(PrintableName(error));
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
  try {
    status = ShowFiles(options, form, terminal);
  } catch (const std::bad_alloc&) {
    // The message needs no memory of its own.
    platform::Proc().WriteStderr("tnbul-view: out of memory\n");
    return 1;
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
