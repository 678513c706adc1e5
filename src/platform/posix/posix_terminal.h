// The Linux terminal: handed back on a suspend (Ctrl-Z), drawn afresh once
// the process is continued. It keeps no cells.
#pragma once

#include "platform/terminal.h"

namespace platform {

class PosixTerminal : public Terminal {
 public:
  // The first call also sets the suspend and continue handlers.
  void SetHandBack(std::string_view bytes) override;
  bool TakeRedrawRequest() override;
  bool HasCellConsole() override { return false; }
  void ShowCells(const ConsoleCell*, int, int, int, int, bool) override {}
};

}  // namespace platform
