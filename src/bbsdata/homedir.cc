#include "bbsdata/homedir.h"

#include <optional>
#include <string>

#include "failure/failure.h"
#include "platform/dos_names.h"
#include "platform/host.h"

namespace bbsdata {

namespace {

constexpr std::string_view kSystemFileName = "TARNOVEL.DAT";
constexpr failure::Site kSearchSite{failure::Subsystem::kBoardFiles, 0x0001};

bool HoldsSystemFile(const text::ShortString& dir) { return FileExists(dir + kSystemFileName); }

}  // namespace

HomeDirSearch FindHomeDir() {
  HomeDirSearch search;
  // An unset or empty variable gives the candidate "\", the root, tested
  // like any other.
  for (const char* variable : {"TARNOVEL", "TN", "BBS"}) {
    HomeDirPlace& place = search.places[static_cast<std::size_t>(search.count++)];
    place.variable = variable;
    place.value = platform::Env().Get(variable);
    place.dir = AddBackslash(text::ShortString(place.value.value_or("")));
    Board().HomeDir = place.dir;
    // A directory already tried has its answer: with the three variables
    // unset, the root would be listed three times (about 14 us each).
    const HomeDirPlace* same = nullptr;
    for (int i = 0; i + 1 < search.count && same == nullptr; ++i) {
      if (search.places[static_cast<std::size_t>(i)].dir == place.dir) {
        same = &search.places[static_cast<std::size_t>(i)];
      }
    }
    place.holds_system_file =
        same != nullptr ? same->holds_system_file : HoldsSystemFile(Board().HomeDir);
    if (place.holds_system_file) return search;
  }
  // Taken untested: the run's own check reports a missing system file.
  HomeDirPlace& place = search.places[static_cast<std::size_t>(search.count++)];
  place.dir = ProgramDir();
  Board().HomeDir = place.dir;
  return search;
}

bool FileExists(const text::ShortString& name) {
  // The whole name is searched: the old 79-character limit of the directory
  // search is a limit of DOS, not of the board's data.
  bool found = false;
  failure::CheckFailure(platform::FindOrdinaryFile(name.view(), &found), kSearchSite);
  return found;
}

text::ShortString AddBackslash(text::ShortString s) {
  if (!s.empty() && s.back() == '\\') return s;
  s.push_back('\\');  // a full string stays as it is
  return s;
}

text::ShortString ProgramDir() {
  std::string path = platform::Env().ProgramPath();
  std::size_t slash = path.rfind(platform::Env().ProgramPathSeparator());
  if (slash == std::string::npos) return "";  // no path known: the current directory
  std::string_view dir = std::string_view(path).substr(0, slash + 1);
  // A directory cut to 255 characters could name some other directory; the
  // current directory is the safer guess.
  if (dir.size() > text::ShortString::kCapacity) return "";
  return text::ShortString(dir);
}

}  // namespace bbsdata
