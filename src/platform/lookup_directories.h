// The directories that looking up a host path consults.
//
// A path leads to a file through one directory lookup per component, and a
// symbolic link on the way restarts the walk at its target. Whatever could
// make the path lead elsewhere is a change to an entry of one of these
// directories (or to one of them being moved or removed), so watching them,
// with the file itself, covers every way the path's meaning can change.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace platform {

// Linux gives up after this many symbolic links in one path (ELOOP).
constexpr int kMaxLinkHops = 40;

// The components of a host path, "/" separated, empty ones dropped.
std::deque<std::string> HostPathComponents(const std::string& path);

// Fills *directories with every directory in which a component of path is
// looked up, links followed through their targets, each once, outermost
// first ("." for the current directory of a relative path). A missing last
// component is no error: its directory is still listed. Returns 0 or an
// errno value (ENOENT for a missing directory on the way, ELOOP after 40
// links).
int LookupDirectories(const std::string& path, std::vector<std::string>* directories);

}  // namespace platform
