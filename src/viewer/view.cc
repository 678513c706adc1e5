#include "viewer/view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "console/console.h"
#include "platform/dos_names.h"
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

std::string ErrnoText(int error) { return std::strerror(error); }

// The pager git would start for the user's PAGER: none when it is empty or
// cat; a bare program name is run as it is, anything else by the shell, as
// the user's own setting (no byte of a file ever reaches the command line).
// Unset, less -R, for the colours.
std::vector<std::string> PagerCommand(const std::optional<std::string>& pager) {
  if (!pager.has_value()) return {"less", "-R"};
  if (pager->empty() || *pager == "cat") return {};
  if (pager->find_first_of("|&;<>()$`\\\"' \t\n*?[#~=%") == std::string::npos) return {*pager};
  return {"/bin/sh", "-c", *pager};
}

// Standard output, and standard error's messages. On a terminal the output
// goes through a pager once it turns out longer than the window; until the
// pager is left, messages wait, so that they are not lost under it.
class Output {
 public:
  // pager null: never paged.
  Output(platform::Pager* pager, std::vector<std::string> command, bool dos_names)
      : pager_(pager), command_(std::move(command)), dos_names_(dos_names) {
    if (pager_ != nullptr && !command_.empty()) rows_ = pager_->WindowRows();
    state_ = rows_ > 0 ? State::kDeciding : State::kDirect;
  }

  void Write(std::string_view bytes) {
    switch (state_) {
      case State::kDeciding:
        held_.append(bytes);
        lines_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        // The shell's prompt takes the last row: a text of as many lines as
        // the window has rows would push its first line away.
        if (lines_ >= static_cast<std::size_t>(rows_)) StartPager();
        return;
      case State::kDirect:
        platform::Proc().WriteStdout(bytes);
        return;
      case State::kPaging:
        platform::Proc().WriteStdout(bytes);
        if (platform::Proc().StdoutError() == EPIPE) state_ = State::kLeft;
        return;
      case State::kLeft:
        return;
    }
  }

  // A name as messages give it.
  std::string Shown(std::string_view name) const {
    return name == "-" ? "standard input" : PrintableName(name, dos_names_);
  }

  // The user left the pager: nothing more is wanted.
  bool Left() const { return state_ == State::kLeft; }

  // Standard error gets "tnbul-view: " + message + "\n".
  void Complain(const std::string& message) {
    const std::string line = "tnbul-view: " + message + "\n";
    if (state_ == State::kDirect) {
      platform::Proc().WriteStderr(line);
    } else {
      complaints_ += line;
    }
  }

  // Writes what is held, waits for the pager, then the messages. Returns 1
  // when the output failed or the pager did, else 0.
  int Finish() {
    int status = 0;
    if (state_ == State::kDeciding) {
      state_ = State::kDirect;
      platform::Proc().WriteStdout(held_);
    }
    const int write_error = platform::Proc().StdoutError();
    if (pager_started_) {
      const int pager_status = pager_->Finish();
      if (pager_status != 0) {
        complaints_ += "tnbul-view: the pager " + Shown(CommandShown()) +
                       " ended with exit status " + std::to_string(pager_status) + "\n";
        status = 1;
      }
    }
    platform::Proc().WriteStderr(complaints_);
    complaints_.clear();
    // A page cut short on a full disk is no page; a pager left early is
    // what the user asked for.
    if (write_error != 0 && !(pager_started_ && write_error == EPIPE)) {
      platform::Proc().WriteStderr("tnbul-view: standard output: " + ErrnoText(write_error) + "\n");
      status = 1;
    }
    return status;
  }

 private:
  enum class State { kDeciding, kDirect, kPaging, kLeft };

  // The command as the user would write it.
  std::string CommandShown() const {
    if (command_.size() == 3 && command_[0] == "/bin/sh") return command_[2];
    std::string shown;
    for (const std::string& word : command_) shown += (shown.empty() ? "" : " ") + word;
    return shown;
  }

  void StartPager() {
    const int error = pager_->Start(command_);
    if (error == 0) {
      pager_started_ = true;
      state_ = State::kPaging;
    } else {
      // No pager then (less is not installed, say): the text as it is.
      if (command_.front() != "less") {
        complaints_ += "tnbul-view: cannot start the pager " + Shown(CommandShown()) + ": " +
                       ErrnoText(error) + "\n";
      }
      state_ = State::kDirect;
    }
    const std::string held = std::move(held_);
    held_.clear();
    Write(held);
  }

  platform::Pager* pager_;
  std::vector<std::string> command_;
  int rows_ = 0;
  State state_ = State::kDirect;
  std::string held_;
  std::size_t lines_ = 0;
  bool pager_started_ = false;
  std::string complaints_;
  bool dos_names_;
};

// One input: a file held open, or standard input.
struct Input {
  std::string name;
  bool from_stdin = false;
  platform::FileHandle handle = -1;
  bool open = false;
};

bool OpenInput(const std::string& name, Input* input, Output& output) {
  input->name = name;
  input->from_stdin = name == "-";
  if (input->from_stdin) return true;
  const int error = platform::Files().OpenRead(name, &input->handle);
  if (error != 0) {
    output.Complain(output.Shown(name) + ": " + ErrnoText(error));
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
bool LayOutInput(Input* input, PageLayout* layout, Output& output,
                 platform::FunctionRef<void()> after_piece) {
  const std::string shown = output.Shown(input->name);
  std::string piece(kReadPiece, '\0');
  std::size_t total = 0;
  for (;;) {
    std::size_t got = 0;
    const int error = input->from_stdin
                          ? platform::Proc().ReadStdin(piece.data(), piece.size(), &got)
                          : platform::Files().Read(input->handle, piece.data(), piece.size(), &got);
    if (error != 0) {
      output.Complain(shown + ": " + ErrnoText(error));
      return false;
    }
    if (got == 0) break;
    total += got;
    if (total > kMaxInputBytes) {
      output.Complain(shown + ": larger than 16 MiB, too large for a bulletin");
      return false;
    }
    layout->Write(std::string_view(piece.data(), got));
    if (layout->RowCount() > kMaxPageRows) {
      output.Complain(shown + ": more than 200000 rows, too long for a bulletin");
      return false;
    }
    after_piece();
    if (output.Left()) return true;
  }
  layout->Finish();
  return true;
}

// Where the last part of a name (behind its last \, / or :) starts.
std::size_t LastPartStart(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? 0 : cut + 1;
}

// Windows' cmd hands "*" and "?" on as they are, so the viewer matches them
// itself, as DOS does: in the last part of the name only, against the
// files (not directories) there, ignoring case, in name order; a file seen
// under its long and its 8.3 name is taken once. Returns 0 (*matched tells
// whether anything did) or the errno value of the failed directory search.
int ExpandPattern(const std::string& pattern, std::vector<std::string>* files, bool* matched) {
  const std::string prefix = pattern.substr(0, LastPartStart(pattern));
  const std::string last = pattern.substr(prefix.size());
  std::string dir = prefix;
  if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') && dir[dir.size() - 2] != ':') {
    dir.pop_back();
  }
  if (dir.empty()) dir = ".";
  std::vector<std::string> names;
  const int error = platform::Files().ScanDirectory(dir, [&](std::string_view name) {
    if (platform::MatchesDosPattern(name, last)) names.emplace_back(name);
    return true;
  });
  if (error != 0) return error;
  std::sort(names.begin(), names.end());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
  *matched = false;
  for (const std::string& name : names) {
    platform::FileInfo info;
    if (platform::Files().Stat(prefix + name, &info) != 0 ||
        info.kind == platform::FileKind::kDirectory) {
      continue;
    }
    const std::pair<std::uint64_t, std::uint64_t> id{info.device, info.inode};
    if (info.inode != 0 && std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    files->push_back(prefix + name);
    *matched = true;
  }
  return 0;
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
int ShowFiles(const ViewOptions& options, Form form, console::RenderOptions terminal,
              Output& output) {
  std::string out;
  const auto flush = [&] {
    output.Write(out);
    out.clear();
  };
  std::vector<Input> inputs(options.files.size());
  int status = 0;
  // An HTML page is begun only when every file opens: a page with a
  // bulletin missing is worse than none. A file that fails later ends its
  // block where it failed, and the exit code says so.
  if (form == Form::kHtml) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (!OpenInput(options.files[i], &inputs[i], output)) status = 1;
    }
    if (status != 0) {
      for (Input& input : inputs) CloseInput(&input);
      return status;
    }
    AppendHtmlStart(options.title.value_or(DefaultTitle(options.files)), &out);
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Input& input = inputs[i];
    if (form != Form::kHtml && !OpenInput(options.files[i], &input, output)) {
      status = 1;
      continue;
    }
    const std::unique_ptr<PageRenderer> renderer = RendererFor(form, terminal, &out);
    PageLayout layout(renderer.get());
    if (!LayOutInput(&input, &layout, output, flush)) status = 1;
    CloseInput(&input);
    renderer->End();
    flush();
    if (output.Left() || platform::Proc().StdoutError() != 0) {
      for (Input& rest : inputs) CloseInput(&rest);
      break;
    }
  }
  if (form == Form::kHtml) {
    AppendHtmlEnd(&out);
    flush();
  }
  return status;
}

}  // namespace

std::string PrintableName(std::string_view name, bool dos_names) {
  std::string shown;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[k]); };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char b = byte(i);
    if (b < 0x20 || b == 0x7F) {
      shown.push_back('?');
    } else if (dos_names) {
      shown.push_back(static_cast<char>(b));  // 80h-9Fh are letters there
    } else if (b >= 0x80 && b <= 0x9F) {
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

int RunViewer(const std::vector<std::string>& args, platform::Pager* pager, bool dos_command_line) {
  ViewOptions options;
  std::string error;
  if (!ParseViewOptions(args, &options, &error)) {
    platform::Proc().WriteStderr("tnbul-view: " + PrintableName(error, dos_command_line) + "\n");
    platform::Proc().WriteStderr("Try 'tnbul-view --help'.\n");
    return 2;
  }
  if (options.help) {
    platform::Proc().WriteStdout(kViewUsage);
    return 0;
  }
  Form form = options.form;
  console::RenderOptions terminal;
  // Only the form shown on a terminal is paged: the others are files.
  bool may_page = false;
  if (form == Form::kShown) {
    const console::OutputChoice choice = console::ChooseOutput();
    if (!choice.on_terminal) form = Form::kText;
    terminal.colour = choice.colour;
    may_page = choice.on_terminal && !options.no_pager;
  }
  Output output(may_page ? pager : nullptr,
                may_page ? PagerCommand(platform::Env().Get("PAGER")) : std::vector<std::string>{},
                dos_command_line);
  try {
    int status = 0;
    if (dos_command_line) {
      std::vector<std::string> files;
      for (const std::string& file : options.files) {
        const bool pattern = platform::HasWildcards(file.substr(LastPartStart(file)));
        bool matched = false;
        const int error = pattern ? ExpandPattern(file, &files, &matched) : 0;
        if (!pattern) {
          files.push_back(file);
        } else if (error != 0) {
          output.Complain(output.Shown(file) + ": " + ErrnoText(error));
          status = 1;
        } else if (!matched) {
          output.Complain(output.Shown(file) + ": no file matches");
          status = 1;
        }
      }
      options.files = std::move(files);
    }
    if (options.files.empty()) return std::max(status, output.Finish());
    status = std::max(status, ShowFiles(options, form, terminal, output));
    return std::max(status, output.Finish());
  } catch (const std::bad_alloc&) {
    // The message needs no memory of its own; a pager is still waited for.
    platform::Proc().WriteStderr("tnbul-view: out of memory\n");
    try {
      output.Finish();
    } catch (const std::bad_alloc&) {
    }
    return 1;
  }
}

}  // namespace viewer
