#include "platform/name_reach.h"

#include "platform/dos_names.h"
#include "platform/host.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::string& dir, std::string_view name) {
  if (dir == ".") return std::string(name);
  if (!dir.empty() && dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

}  // namespace

std::string DriveVariable(char letter) { return std::string("TNBUL_DRIVE_") + letter; }

NameReach ReachOf(std::string_view dos_name) {
  NameReach reach;
  std::string host;
  if (ResolveExisting(dos_name, &host) == 0) {
    reach.whole = true;
    reach.host_path = host;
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
  // Where the name starts: the drive, the root or the current directory.
  std::string base(dos_name.substr(0, start));
  if (start < dos_name.size() && IsSeparator(dos_name[start])) base.push_back('\\');
  if (ResolveExisting(base, &reach.host_path) != 0) {
    reach.missing = reach.host_path;
    return reach;
  }
  // One component more at a time, while the leading part exists.
  std::size_t pos = start;
  for (;;) {
    while (pos < dos_name.size() && IsSeparator(dos_name[pos])) ++pos;
    if (pos >= dos_name.size()) break;
    std::size_t end = pos;
    while (end < dos_name.size() && !IsSeparator(dos_name[end])) ++end;
    if (ResolveExisting(dos_name.substr(0, end), &host) != 0) {
      reach.missing = Join(reach.host_path, dos_name.substr(pos, end - pos));
      break;
    }
    reach.host_path = host;
    pos = end;
  }
  return reach;
}

}  // namespace platform
