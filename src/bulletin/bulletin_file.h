// A bulletin being written: created or replaced without ever showing a
// reader half of one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bulletin/bulletin_plan.h"
#include "bulletin/protected_files.h"
#include "platform/file_system.h"
#include "text/short_string.h"

namespace bulletin {

// Every call returns 0 or a failure number; after a failure the temporary
// file is already removed, so the caller only has to stop the run.
class BulletinFile {
 public:
  BulletinFile();
  // Before Commit: abandoned, so a run that stops leaves no temporary file.
  ~BulletinFile() { Abandon(); }
  BulletinFile(const BulletinFile&) = delete;
  BulletinFile& operator=(const BulletinFile&) = delete;

  // Resolves the DOS name and decides how the bulletin is written (once per
  // BulletinFile), holding its directory open. A device or FIFO is opened
  // here and written in place; anything else (a symbolic link's final
  // target) waits for the first chunk, which goes to a ".NAME.tnbul-XXXXXX"
  // beside it that FileExists never sees. A read-only file (no write
  // permission at all) is refused with failure 5; so is one of never_replace
  // (kept until Commit, which asks again), before anything is opened or at
  // Commit before the rename, and Refused() then names it.
  std::uint8_t Prepare(std::string_view dos_name, ProtectedFiles* never_replace);
  const ProtectedFile* Refused() const { return refused_; }
  // Adds the line and "\r\n".
  std::uint8_t WriteLine(const text::ShortString& line);
  // Adds the bytes as they are (a document that is not made of lines).
  std::uint8_t Write(std::string_view bytes);
  // Writes what is left, then syncs, closes and renames into place right
  // after the files of the run were looked up again, and syncs the
  // directory. The replaced bulletin's permission bits (never set-ID or
  // sticky) and, where the process may give them, owner and group carry
  // over; its other hard links keep the old bytes; extended attributes do not.
  // The three steps of it, for a group of bulletins that takes each step
  // for all of them in turn, so that their syncs share the disk's commits:
  std::uint8_t Commit();
  // Writes what is left and starts it towards the disk, without waiting;
  // nothing more is written after it.
  std::uint8_t Finish();
  // Syncs and closes the file, then renames it into place.
  std::uint8_t PutInPlace();
  // Syncs the directory of the rename and lets the directory go.
  std::uint8_t SyncPlace();
  // Written in place (a device or FIFO): nothing to put in place.
  bool direct() const { return direct_; }
  // Whether other ends up in the same directory entry; true when that cannot
  // be told.
  bool SameTarget(const BulletinFile& other) const;
  // Whether the file this bulletin replaces is the file `info` describes.
  bool Replaces(const platform::FileInfo& info) const;
  // Gives the bulletin up: closes and removes the temporary file, if any.
  // The previous bulletin stays as it was. Safe to call from the way out
  // of a run that was asked to end.
  void Abandon();
  // The host path of a temporary file that Abandon could not remove (an
  // append-only directory), or "".
  const std::string& LeftBehind() const { return left_behind_; }

 private:
  // The temporary file is created when the first chunk is due (at Finish
  // under 64 KiB), so a run stopped during expansion usually leaves none.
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
  platform::FileInfo directory_info_;  // of the held directory; kind kOther when unknown
  platform::DirectoryHandle directory_handle_ = -1;
  bool directory_open_ = false;
  platform::FileHandle handle_ = -1;
  bool open_ = false;
  std::size_t used_ = 0;
  // Let go at Finish: a held bulletin keeps none.
  std::unique_ptr<char[]> chunk_;
};

}  // namespace bulletin
