// The board's home directory, and the DOS file-name operations used around it.
#pragma once

#include "text/short_string.h"

namespace bbsdata {

// Directory of TARNOVEL.DAT, ending in a backslash once FindHomeDir has run.
extern text::ShortString HomeDir;

// Start-up step: TARNOVEL, TN, BBS, then the program's own directory.
void FindHomeDir();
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
