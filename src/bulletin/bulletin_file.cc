#include "bulletin/bulletin_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bulletin {

namespace {

using platform::FileOperation;

constexpr int kMaxNameAttempts = 100;
// The longest file name Linux takes, and what a temporary name adds to the
// bulletin's: the leading ".", the mark and its six characters.
constexpr std::size_t kMaxNameBytes = 255;
constexpr char kTemporaryMark[] = ".tnbul-";
constexpr std::size_t kTemporaryExtraBytes = 1 + sizeof(kTemporaryMark) - 1 + 6;

std::uint8_t Failure(int error, FileOperation operation) {
  return platform::FailureNumberFromErrno(error, operation);
}

// Six characters that make a temporary name unlikely to be taken already;
// CreateEntry (which refuses an existing name) settles any collision.
std::string NameSuffix(int attempt) {
  static unsigned counter = 0;
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned long long seed = platform::Time().MonotonicMillis() * 7919ULL + (counter++) * 104729ULL +
                            static_cast<unsigned>(attempt);
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix.push_back(kDigits[seed % 36]);
    seed /= 36;
  }
  return suffix;
}

}  // namespace

BulletinFile::BulletinFile() : chunk_(std::make_unique_for_overwrite<char[]>(kChunkSize)) {}

std::uint8_t BulletinFile::Prepare(std::string_view dos_name, ProtectedFiles* never_replace) {
  never_replace_ = never_replace;

  const BulletinPlan plan = PlanBulletin(dos_name, never_replace, &directory_handle_);
  if (plan.failure != 0) {
    refused_ = plan.run_file;
    return plan.failure;
  }
  directory_open_ = true;
  directory_ = plan.directory;
  name_ = plan.name;
  replacing_ = plan.kind == BulletinKind::kReplacesFile;
  replaced_ = plan.existing;
  directory_info_ = plan.directory_info;
  // Only a regular file can be replaced by a rename. A device or FIFO is
  // written in place.
  if (plan.kind == BulletinKind::kDevice || plan.kind == BulletinKind::kFifo) {
    direct_ = true;
    int error = platform::Files().OpenEntryForWriting(directory_handle_, name_, &handle_);
    if (error != 0) return Fail(Failure(error, FileOperation::kCreate));
    open_ = true;
  }
  return 0;
}

std::uint8_t BulletinFile::OpenTemporary() {
  // A replaced bulletin's permission bits, but never set-ID or sticky: the
  // bytes come from a template and the board's users. A new one gets the
  // usual 0666 less umask.
  const std::uint32_t mode = replacing_ ? replaced_.mode & 0777 : 0666;
  // ".NAME.tnbul-XXXXXX" must be a name the directory takes: at most 255
  // bytes on Linux, so a long NAME is cut. A file system with a shorter
  // limit says so (ENAMETOOLONG), and the cut is made shorter still.
  std::size_t kept = std::min(name_.size(), kMaxNameBytes - kTemporaryExtraBytes);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate = "." + name_.substr(0, kept) + kTemporaryMark + NameSuffix(attempt);
    int error = platform::Files().CreateEntry(directory_handle_, candidate, mode, &handle_);
    if (error == EEXIST) continue;
    if (error == ENAMETOOLONG && kept > 0) {
      kept /= 2;
      continue;
    }
    if (error != 0) return Failure(error, FileOperation::kCreate);
    temporary_name_ = candidate;
    open_ = true;
    if (!replacing_) return 0;
    // The board's account must still read what a root cron run wrote. A
    // process that may not give the file away leaves it its own.
    error = platform::Files().SetOwner(handle_, replaced_.owner, replaced_.group);
    if (error != 0 && error != EPERM && error != EINVAL) {
      return Failure(error, FileOperation::kCreate);
    }
    // The umask may have narrowed the mode: widen it back to the old
    // bulletin's, never beyond.
    platform::FileInfo made;
    error = platform::Files().StatHandle(handle_, &made);
    if (error == 0 && made.mode != mode) error = platform::Files().SetMode(handle_, mode);
    if (error != 0) return Failure(error, FileOperation::kCreate);
    return 0;
  }
  return Failure(EEXIST, FileOperation::kCreate);
}

std::uint8_t BulletinFile::Flush() {
  if (!open_) {
    if (std::uint8_t number = OpenTemporary()) return number;
  }
  std::size_t done = 0;
  while (done < used_) {
    std::size_t put = 0;
    int error = platform::Files().Write(handle_, chunk_.get() + done, used_ - done, &put);
    if (error != 0) return Failure(error, FileOperation::kWrite);
    // Nothing written and no error: the disk is full.
    if (put == 0) return platform::kDiskFull;
    done += put;
  }
  used_ = 0;
  return 0;
}

std::uint8_t BulletinFile::WriteLine(const text::ShortString& line) {
  // A line is at most 257 bytes, so it always fits into an emptied chunk.
  if (used_ + line.size() + 2 > kChunkSize) {
    if (std::uint8_t number = Flush()) return Fail(number);
  }
  std::memcpy(chunk_.get() + used_, line.data(), line.size());
  used_ += line.size();
  chunk_[used_++] = '\r';
  chunk_[used_++] = '\n';
  return 0;
}

std::uint8_t BulletinFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kChunkSize) {
      if (std::uint8_t number = Flush()) return Fail(number);
    }
    const std::size_t piece = std::min(bytes.size(), kChunkSize - used_);
    std::memcpy(chunk_.get() + used_, bytes.data(), piece);
    used_ += piece;
    bytes.remove_prefix(piece);
  }
  return 0;
}

std::uint8_t BulletinFile::Commit() {
  if (std::uint8_t number = Finish()) return number;
  if (std::uint8_t number = PutInPlace()) return number;
  return SyncPlace();
}

std::uint8_t BulletinFile::Finish() {
  if (std::uint8_t number = Flush()) return Fail(number);
  chunk_.reset();
  if (!direct_) platform::Files().StartWriteback(handle_);
  return 0;
}

std::uint8_t BulletinFile::PutInPlace() {
  if (!direct_) {
    int error = platform::Files().Sync(handle_);
    if (error != 0) return Fail(Failure(error, FileOperation::kWrite));
  }
  open_ = false;
  int error = platform::Files().Close(handle_);
  if (error != 0) return Fail(Failure(error, FileOperation::kClose));
  if (direct_) return 0;
  // The board may have moved one of its files here since the plan was
  // made: asked again right before the rename.
  if (std::uint8_t number = CheckNoRunFileAt(directory_handle_, name_, never_replace_, &refused_)) {
    return Fail(number);
  }
  error = platform::Files().RenameEntry(directory_handle_, temporary_name_, name_);
  if (error != 0) return Fail(Failure(error, FileOperation::kRename));
  temporary_name_.clear();
  return 0;
}

std::uint8_t BulletinFile::SyncPlace() {
  if (!direct_) {
    // The rename lives in the directory: until the directory is on the
    // disk, a power cut may bring the old bulletin back. A directory that
    // may not be opened for reading (write and search only), or a file
    // system that cannot sync one, leaves it to the system.
    const int error = platform::Files().SyncDirectory(directory_handle_);
    if (error != 0 && error != EACCES && error != EINVAL && error != ENOTSUP && error != EBADF) {
      CloseDirectory();
      return Failure(error, FileOperation::kWrite);
    }
  }
  CloseDirectory();
  return 0;
}

bool BulletinFile::SameTarget(const BulletinFile& other) const {
  const platform::FileInfo& mine = directory_info_;
  const platform::FileInfo& theirs = other.directory_info_;
  if (mine.kind != platform::FileKind::kDirectory || theirs.kind != platform::FileKind::kDirectory)
    return true;
  if (mine.device != theirs.device || mine.inode != theirs.inode) return false;
  // Other spellings may be one entry on a file system that folds case; how
  // one folds letters beyond ASCII is not known here.
  const auto beyond_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  if (std::any_of(name_.begin(), name_.end(), beyond_ascii) ||
      std::any_of(other.name_.begin(), other.name_.end(), beyond_ascii)) {
    return true;
  }
  return platform::EqualIgnoringCase(name_, other.name_);
}

bool BulletinFile::Replaces(const platform::FileInfo& info) const {
  return replacing_ && replaced_.device == info.device && replaced_.inode == info.inode;
}

void BulletinFile::CloseDirectory() {
  if (!directory_open_) return;
  platform::Files().CloseDirectory(directory_handle_);  // nothing written through it is lost
  directory_open_ = false;
}

void BulletinFile::Abandon() {
  if (open_) {
    platform::Files().Close(handle_);  // the file is given up: nothing to report
    open_ = false;
  }
  if (!temporary_name_.empty()) {
    // Through the held directory, wherever it is now.
    const int error = platform::Files().RemoveEntry(directory_handle_, temporary_name_);
    if (error != 0 && error != ENOENT) left_behind_ = directory_ + temporary_name_;
    temporary_name_.clear();
  }
  CloseDirectory();
  used_ = 0;
}

std::uint8_t BulletinFile::Fail(std::uint8_t number) {
  Abandon();
  return number;
}

}  // namespace bulletin
