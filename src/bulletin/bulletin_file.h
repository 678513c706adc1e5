// A bulletin being written: created or replaced without ever showing a
// reader half of one.
//
// A regular file (or a name not yet taken) is written to a temporary file
// in the same directory, named ".NAME.tnbul-XXXXXX" (NAME cut where the
// whole would pass 255 bytes) so that FileExists never sees it, and renamed
// over the bulletin once it is complete, synced and closed; the directory is
// synced after the rename. A symbolic link is followed to its final target, which is replaced
// that way while the link itself stays. A device or FIFO (/dev/null, a pipe)
// cannot be renamed over and is written directly. A read-only regular file
// (no write permission at all) is not replaced: failure 5, access denied.
//
// The text goes out in large chunks. The temporary file is only created when
// the first chunk is due, which for a bulletin under 64 KiB is at Commit:
// so when the run stops while the bulletin is being expanded (a user record
// that cannot be read), usually no temporary file exists yet to be left
// behind. Every call returns 0 or a failure number; after a failure the
// temporary file has already been removed again, so the caller only has to
// stop the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/protected_files.h"
#include "platform/file_system.h"
#include "text/short_string.h"

namespace bulletin {

class BulletinFile {
 public:
  BulletinFile() = default;
  BulletinFile(const BulletinFile&) = delete;
  BulletinFile& operator=(const BulletinFile&) = delete;

  // Resolves the DOS name and decides how the bulletin is written. A device
  // or FIFO is opened here; anything else waits for the first chunk. A
  // target (links followed) that is one of never_replace is refused with
  // failure 5 before anything is opened; Refused() then names it.
  std::uint8_t Create(std::string_view dos_name, const ProtectedFiles& never_replace);
  const ProtectedFile* Refused() const { return refused_; }
  // Adds the line and "\r\n".
  std::uint8_t WriteLine(const text::ShortString& line);
  // Adds the bytes as they are (a document that is not made of lines).
  std::uint8_t Write(std::string_view bytes);
  // Writes what is left, then syncs, closes and renames into place.
  std::uint8_t Commit();
  // Gives the bulletin up: closes and removes the temporary file, if any,
  // ignoring failures. The previous bulletin stays as it was.
  void Abandon();

  // The host path being written, the temporary one while it exists (tests).
  const std::string& TemporaryPath() const { return temporary_path_; }

 private:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  std::uint8_t OpenTemporary();
  std::uint8_t Flush();
  // Abandon() and pass the failure number on.
  std::uint8_t Fail(std::uint8_t number);

  std::string target_path_;     // the file that ends up holding the bulletin
  std::string temporary_path_;  // empty until the temporary file exists
  const ProtectedFile* refused_ = nullptr;
  bool direct_ = false;     // a device or FIFO, written in place
  bool keep_mode_ = false;  // replacing a file: give the new one its mode
  std::uint32_t kept_mode_ = 0;
  platform::FileHandle handle_ = -1;
  bool open_ = false;
  std::size_t used_ = 0;
  char chunk_[kChunkSize];
};

}  // namespace bulletin
