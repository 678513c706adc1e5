// The pager seam: how tall the terminal window is that standard output
// shows, and a pager program that standard output goes through.
#pragma once

#include <string>
#include <vector>

namespace platform {

class Pager {
 public:
  virtual ~Pager() = default;
  // The rows of the terminal window standard output shows, or 0 when it is
  // not a terminal or its size is not known.
  virtual int WindowRows() = 0;
  // Starts the program argv[0] (looked up in PATH) with argv[1...] and
  // standard output going to its standard input from now on; the pager
  // takes the keyboard. Returns 0, or the errno value when it could not be
  // started (nothing changed then).
  virtual int Start(const std::vector<std::string>& argv) = 0;
  // Ends the pager's input and waits for the user to leave it. Returns its
  // exit status, or 128 + the signal that ended it.
  virtual int Finish() = 0;
};

// This host's pager: posix/ or win32/, as built.
Pager& HostPager();

}  // namespace platform
