// The viewer's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace viewer {

enum class Form {
  kShown,  // a terminal in colour, or plain text off a terminal
  kAnsi,
  kUtf8,
  kText,
  kHtml,
};

struct ViewOptions {
  Form form = Form::kShown;
  std::optional<std::string> title;  // --html only
  std::vector<std::string> files;    // "-" is standard input
  bool help = false;
  bool no_pager = false;
};

// Parses the arguments after the program name. On a mistake returns false
// with a one-line message (no program name, no line end) in *error.
bool ParseViewOptions(const std::vector<std::string>& args, ViewOptions* options,
                      std::string* error);

extern const char kViewUsage[];

}  // namespace viewer
