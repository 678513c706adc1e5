// A bulletin being written: created or replaced without ever showing a
// reader half of one.
//
// Where it goes is decided once (PlanBulletin): the directory that holds it
// is held open, and everything below happens relative to it. A regular file
// (or a name not yet taken) is written to a temporary file in that
// directory, named ".NAME.tnbul-XXXXXX" (NAME cut where the whole would pass
// 255 bytes) so that FileExists never sees it, and renamed over the bulletin
// once it is complete, synced and closed, right after the files of the run
// were looked up again; the directory is synced after the rename. A symbolic
// link is followed to its final target, which is replaced that way while the
// link itself stays. A device or FIFO (/dev/null, a pipe) cannot be renamed
// over and is written directly. A read-only regular file (no write
// permission at all) is not replaced: failure 5, access denied.
//
// A replaced bulletin keeps its permission bits, never set-user-ID,
// set-group-ID or sticky, and its owner and group where the process may give
// them (root, or the owner itself); the temporary file has that mode from
// its creation on. A second hard link to the old bulletin keeps the old
// bytes, and extended attributes are not carried over.
//
// The text goes out in large chunks. The temporary file is only created when
// the first chunk is due, which for a bulletin under 64 KiB is at Commit:
// so when the run stops while the bulletin is being expanded (a user record
// that cannot be read), usually no temporary file exists yet to be left
// behind. Every call returns 0 or a failure number; after a failure the
// temporary file has already been removed again, so the caller only has to
// stop the run. A bulletin destroyed before its Commit is abandoned: a run
// that stops leaves no temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/bulletin_plan.h"
#include "bulletin/protected_files.h"
#include "platform/file_system.h"
#include "text/short_string.h"

namespace bulletin {

class BulletinFile {
 public:
  BulletinFile() = default;
  ~BulletinFile() { Abandon(); }
  BulletinFile(const BulletinFile&) = delete;
  BulletinFile& operator=(const BulletinFile&) = delete;

  // Resolves the DOS name and decides how the bulletin is written (once per
  // BulletinFile); nothing is created yet. A device or FIFO is opened here;
  // anything else waits for the first chunk. A target that is one of
  // never_replace (kept until Commit, which asks again) is refused with
  // failure 5 before anything is opened, or at Commit before the rename;
  // Refused() then names it.
  std::uint8_t Prepare(std::string_view dos_name, ProtectedFiles* never_replace);
  const ProtectedFile* Refused() const { return refused_; }
  // Adds the line and "\r\n".
  std::uint8_t WriteLine(const text::ShortString& line);
  // Adds the bytes as they are (a document that is not made of lines).
  std::uint8_t Write(std::string_view bytes);
  // Writes what is left, then syncs, closes and renames into place.
  std::uint8_t Commit();
  // Gives the bulletin up: closes and removes the temporary file, if any.
  // The previous bulletin stays as it was. Safe to call from the way out
  // of a run that was asked to end.
  void Abandon();
  // The host path of a temporary file that Abandon could not remove (an
  // append-only directory), or "".
  const std::string& LeftBehind() const { return left_behind_; }

 private:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  std::uint8_t OpenTemporary();
  std::uint8_t Flush();
  // Abandon() and pass the failure number on.
  std::uint8_t Fail(std::uint8_t number);

  void CloseDirectory();

  ProtectedFiles* never_replace_ = nullptr;
  std::string directory_;       // host path of the held directory
  std::string name_;            // the bulletin's entry in it
  std::string temporary_name_;  // empty until the temporary file exists
  std::string left_behind_;
  const ProtectedFile* refused_ = nullptr;
  bool direct_ = false;     // a device or FIFO, written in place
  bool replacing_ = false;  // a regular file is there: the new one takes its mode and owner
  platform::FileInfo replaced_;
  platform::DirectoryHandle directory_handle_ = -1;
  bool directory_open_ = false;
  platform::FileHandle handle_ = -1;
  bool open_ = false;
  std::size_t used_ = 0;
  char chunk_[kChunkSize];
};

}  // namespace bulletin
