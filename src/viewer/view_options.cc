/*
 * Turns the argument list into a ViewOptions in one pass, then checks what only the complete list
 * can show. Options and files may therefore come in any order, with --title ahead of --html for
 * instance. The first mistake ends the parse, and *options may then be half filled.
 */
#include "viewer/view_options.h"

namespace viewer {

const char kViewUsage[] =
    "Usage: tnbul-view [--no-pager | --ansi | --utf8 | --text | --html [--title TITLE]] FILE...\n"
    "Shows bulletins as the board shows them to its callers: |nn colour codes\n"
    "applied, code page 437 glyphs, lines wrapped at 80 columns. A FILE of -\n"
    "is standard input.\n"
    "\n"
    "  (no option)     on a terminal, in colour (none when NO_COLOR is set), through\n"
    "                  $PAGER (else less -R) when longer than the window;\n"
    "                  otherwise plain UTF-8 text\n"
    "  --no-pager      on a terminal, no pager\n"
    "  --ansi          an ANSI file: colour escape sequences, code page 437, CR LF\n"
    "  --utf8          the same with UTF-8 glyphs\n"
    "  --text          plain UTF-8 text without colours\n"
    "  --html          one self-contained HTML page\n"
    "  --title TITLE   the page's title (default: the file names)\n"
    "  --help          this text\n";

bool ParseViewOptions(const std::vector<std::string>& args, ViewOptions* options,
                      std::string* error) {
  *options = ViewOptions{};
  bool form_given = false;
  bool only_files = false;
  // Repeating the same form is accepted, as in --ansi --ansi; a second, different one fails.
  // form_given lets the first one replace the default kShown.
  const auto set_form = [&](Form form, const std::string& arg) {
    if (form_given && options->form != form) {
      *error = "choose one of --ansi, --utf8, --text and --html, not also " + arg;
      return false;
    }
    form_given = true;
    options->form = form;
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" even a name such as --html is a file. An empty argument counts as a file too.
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      options->files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--ansi") {
      if (!set_form(Form::kAnsi, arg)) return false;
    } else if (arg == "--utf8") {
      if (!set_form(Form::kUtf8, arg)) return false;
    } else if (arg == "--text") {
      if (!set_form(Form::kText, arg)) return false;
    } else if (arg == "--html") {
      if (!set_form(Form::kHtml, arg)) return false;
    } else if (arg == "--title") {
      if (i + 1 >= args.size()) {
        *error = "--title needs a title";
        return false;
      }
      // The next argument is taken whatever it looks like, so --title --html makes --html the
      // title and chooses no form.
      options->title = args[++i];
    } else if (arg.rfind("--title=", 0) == 0) {
      // 8 is the length of "--title=". With nothing after the "=" the title is empty but still
      // set, so it still requires --html.
      options->title = arg.substr(8);
    } else if (arg == "--no-pager") {
      options->no_pager = true;
    } else if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  // Help needs no file, so it returns ahead of the checks below; an unknown option anywhere on the
  // line has already failed.
  if (options->help) return true;
  if (options->title.has_value() && options->form != Form::kHtml) {
    *error = "--title is for --html only";
    return false;
  }
  if (options->files.empty()) {
    *error = "no file to show (use - for standard input)";
    return false;
  }
  return true;
}

}  // namespace viewer
