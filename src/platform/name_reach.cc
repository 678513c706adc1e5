#include "platform/name_reach.h"

#include "platform/dos_names.h"
#include "platform/host.h"

namespace platform {

std::string DriveVariable(char letter) { return std::string("TNBUL_DRIVE_") + letter; }

NameReach ReachOf(std::string_view dos_name) {
  NameReach reach;
  std::string host;
  if (ResolveExisting(dos_name, &host) == 0) {
    reach.host_path = host;
    reach.whole = true;
    return reach;
  }
  std::size_t start = 0;
  if (dos_name.size() >= 2 && dos_name[1] == ':') {
    const char letter = static_cast<char>(dos_name[0] & ~0x20);
    if (letter >= 'A' && letter <= 'Z') {
      const auto mapped = Env().Get(DriveVariable(letter));
      if (!mapped.has_value() || mapped->empty()) {
        reach.unmapped_drive = letter;
        return reach;
      }
      start = 2;
    }
  }
  // Shorter and shorter leading parts, each ending before a separator.
  std::string_view part = dos_name;
  for (;;) {
    const std::size_t cut = part.find_last_of("\\/");
    if (cut == std::string_view::npos || cut < start) break;
    part = part.substr(0, cut);
    std::string_view tried = part;
    std::string with_root;
    if (tried.size() == start) {
      // The drive or the root itself.
      with_root.assign(dos_name.data(), start);
      with_root.push_back('\\');
      tried = with_root;
    }
    if (ResolveExisting(tried, &host) == 0) {
      reach.host_path = host;
      return reach;
    }
    if (tried.size() <= start + 1) break;
  }
  if (start == 0 && (dos_name.empty() || (dos_name[0] != '\\' && dos_name[0] != '/'))) {
    reach.host_path = ".";  // a relative name starts from the current directory
  } else if (start == 2 && ResolveExisting(dos_name.substr(0, 2), &host) == 0) {
    reach.host_path = host;
  }
  return reach;
}

}  // namespace platform
