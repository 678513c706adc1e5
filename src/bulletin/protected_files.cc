#include "bulletin/protected_files.h"

#include <cerrno>
#include <string>

#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bulletin {

std::uint8_t ProtectedFiles::Add(const text::ShortString& dos_name) {
  std::string host_path;
  std::uint8_t failure = platform::ResolveExisting(dos_name.view(), &host_path);
  if (failure == platform::kFileNotFound || failure == platform::kPathNotFound) return 0;
  if (failure != 0) return failure;
  platform::FileInfo info;
  int error = platform::Files().Stat(host_path, &info);
  // A dangling link or a name gone since the lookup: nothing to replace.
  if (error == ENOENT || error == ENOTDIR) return 0;
  if (error != 0) return platform::FailureNumberFromErrno(error, platform::FileOperation::kOpen);
  // No bulletin can replace a directory (and an empty name is the current one).
  if (info.kind == platform::FileKind::kDirectory) return 0;
  files_.push_back(ProtectedFile{dos_name, info.device, info.inode});
  return 0;
}

const ProtectedFile* ProtectedFiles::Find(const platform::FileInfo& info) const {
  for (const ProtectedFile& file : files_) {
    if (file.device == info.device && file.inode == info.inode) return &file;
  }
  return nullptr;
}

}  // namespace bulletin
