#include "platform/name_reach.h"

#include <algorithm>
#include <utility>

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

NameReach ReachOnHost(std::string_view dos_name) {
  NameReach reach;
  std::string host;
  if (ResolveExisting(dos_name, &host) == 0) {
    reach.whole = true;
    reach.host_path = host;
    return reach;
  }
  // The drive as the lookups took it: on Windows an unmapped letter is the
  // system's own drive, so it has no hint.
  std::string drive_base;
  const DriveOfName drive = DriveOf(dos_name, &drive_base);
  if (drive.unmapped != 0) {
    reach.unmapped_drive = drive.unmapped;
    return reach;
  }
  const std::size_t start = drive.prefix;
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

}  // namespace

std::string ShownPath(std::string host_path) {
  // The separator of the program's own path is the host's.
  const char separator = Env().ProgramPathSeparator();
  if (separator != '/') std::replace(host_path.begin(), host_path.end(), '/', separator);
  return host_path;
}

NameReach ReachOf(std::string_view dos_name) {
  NameReach reach = ReachOnHost(dos_name);
  reach.host_path = ShownPath(std::move(reach.host_path));
  reach.missing = ShownPath(std::move(reach.missing));
  return reach;
}

}  // namespace platform
