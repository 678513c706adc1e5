// The board's home directory, and the DOS file-name operations used around it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "bbsdata/board_state.h"
#include "text/short_string.h"

namespace bbsdata {

// Board().HomeDir: directory of TARNOVEL.DAT, ending in a backslash once
// FindHomeDir has run.

// One place FindHomeDir tried: the variable (nullptr for the program's own
// directory), its value as the host gave it, the directory made of it and
// whether TARNOVEL.DAT was there (the program's directory is taken untested).
struct HomeDirPlace {
  const char* variable = nullptr;
  std::optional<std::string> value;
  text::ShortString dir;
  bool holds_system_file = false;
};

// The places in the order tried; the last one is HomeDir.
struct HomeDirSearch {
  std::array<HomeDirPlace, 4> places;
  int count = 0;
};

// Start-up step: TARNOVEL, TN, BBS, then the program's own directory. The
// answer says what was tried, for the messages that explain HomeDir.
HomeDirSearch FindHomeDir();
// True when the name (DOS form, "?" and "*" allowed in the last component)
// finds an ordinary file. Absence, a name that names no path and a refused
// search are false; any other failure of the search (no descriptors left,
// an I/O error) stops the run with its failure number rather than passing
// for absence.
bool FileExists(const text::ShortString& name);
// s with a backslash appended unless it already ends in one (cut to 255).
text::ShortString AddBackslash(text::ShortString s);
// The directory of the running program with its trailing separator, in DOS
// form; "" (the current directory) when the path is unknown.
text::ShortString ProgramDir();

}  // namespace bbsdata
