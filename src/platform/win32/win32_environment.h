// The Windows environment: variables through the wide-character API (their
// names without regard to case, as on DOS), values and the program's own
// path as code page 437 names (win32_text.h).
#pragma once

#include "platform/environment.h"

namespace platform {

class Win32Environment : public Environment {
 public:
  std::optional<std::string> Get(const std::string& name) override;
  std::string ProgramPath() override;
  char ProgramPathSeparator() override { return '\\'; }
};

}  // namespace platform
