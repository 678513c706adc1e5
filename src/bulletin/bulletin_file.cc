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

// The directory part of a host path, with its trailing "/", or "".
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links from path to the entry they end at (which need not
// exist yet). Returns 0 or a failure number.
std::uint8_t FollowLinks(std::string* path) {
  for (int hop = 0; hop < platform::kMaxLinkHops; ++hop) {
    std::string target;
    int error = platform::Files().ReadLink(*path, &target);
    if (error == EINVAL || error == ENOENT) return 0;  // not a link, or nothing there
    if (error != 0) return Failure(error, FileOperation::kOpen);
    *path = !target.empty() && target[0] == '/' ? target : DirectoryOf(*path) + target;
  }
  return Failure(ELOOP, FileOperation::kOpen);
}

// Six characters that make a temporary name unlikely to be taken already;
// CreateExclusive settles any collision.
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

std::uint8_t BulletinFile::Create(std::string_view dos_name, const ProtectedFiles& never_replace) {
  refused_ = nullptr;
  target_path_.clear();
  temporary_path_.clear();
  direct_ = false;
  keep_mode_ = false;
  open_ = false;
  used_ = 0;

  std::string path;
  if (std::uint8_t number = platform::ResolveForCreate(dos_name, &path)) return Fail(number);
  if (std::uint8_t number = FollowLinks(&path)) return Fail(number);
  platform::FileInfo info;
  int error = platform::Files().Stat(path, &info);
  if (error != 0 && error != ENOENT) return Fail(Failure(error, FileOperation::kCreate));
  if (error == 0) {
    refused_ = never_replace.Find(info);
    if (refused_ != nullptr) return Fail(platform::kAccessDenied);
  }
  target_path_ = path;
  // A bulletin that replaces another keeps its permissions, as an edit in
  // place would; a new one gets the usual 0666 less umask.
  keep_mode_ = error == 0 && info.kind == platform::FileKind::kRegular;
  kept_mode_ = info.mode;
  // A read-only bulletin is not replaced, as creating it under DOS fails
  // with access denied: the rename would silently override the protection
  // (and, for root, so would a direct create).
  if (error == 0 && info.kind == platform::FileKind::kRegular && info.read_only) {
    return Fail(Failure(EACCES, FileOperation::kCreate));
  }
  // Only a regular file can be replaced by a rename. A device or FIFO is
  // written in place; so is a directory, whose open then fails as it should.
  if (error == 0 && info.kind != platform::FileKind::kRegular) {
    direct_ = true;
    error = platform::Files().CreateTruncate(target_path_, &handle_);
    if (error != 0) return Fail(Failure(error, FileOperation::kCreate));
    open_ = true;
  }
  return 0;
}

std::uint8_t BulletinFile::OpenTemporary() {
  const std::string directory = DirectoryOf(target_path_);
  const std::string base = target_path_.substr(directory.size());
  // ".NAME.tnbul-XXXXXX" must be a name the directory takes: at most 255
  // bytes on Linux, so a long NAME is cut. A file system with a shorter
  // limit says so (ENAMETOOLONG), and the cut is made shorter still.
  std::size_t kept = std::min(base.size(), kMaxNameBytes - kTemporaryExtraBytes);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate =
        directory + "." + base.substr(0, kept) + kTemporaryMark + NameSuffix(attempt);
    int error = platform::Files().CreateExclusive(candidate, &handle_);
    if (error == EEXIST) continue;
    if (error == ENAMETOOLONG && kept > 0) {
      kept /= 2;
      continue;
    }
    if (error != 0) return Failure(error, FileOperation::kCreate);
    temporary_path_ = candidate;
    open_ = true;
    if (keep_mode_) {
      error = platform::Files().SetMode(handle_, kept_mode_);
      if (error != 0) return Failure(error, FileOperation::kCreate);
    }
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
    int error = platform::Files().Write(handle_, chunk_ + done, used_ - done, &put);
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
  std::memcpy(chunk_ + used_, line.data(), line.size());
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
    std::memcpy(chunk_ + used_, bytes.data(), piece);
    used_ += piece;
    bytes.remove_prefix(piece);
  }
  return 0;
}

std::uint8_t BulletinFile::Commit() {
  if (std::uint8_t number = Flush()) return Fail(number);
  if (!direct_) {
    int error = platform::Files().Sync(handle_);
    if (error != 0) return Fail(Failure(error, FileOperation::kWrite));
  }
  open_ = false;
  int error = platform::Files().Close(handle_);
  if (error != 0) return Fail(Failure(error, FileOperation::kClose));
  if (!direct_) {
    error = platform::Files().Rename(temporary_path_, target_path_);
    if (error != 0) return Fail(Failure(error, FileOperation::kRename));
    temporary_path_.clear();
    // The rename lives in the directory: until the directory is on the
    // disk, a power cut may bring the old bulletin back. A directory that
    // may not be opened for reading (write and search only), or a file
    // system that cannot sync one, leaves it to the system.
    const std::string directory = DirectoryOf(target_path_);
    error = platform::Files().SyncDirectory(directory.empty() ? "." : directory);
    if (error != 0 && error != EACCES && error != EINVAL && error != ENOTSUP) {
      return Failure(error, FileOperation::kWrite);
    }
  }
  return 0;
}

void BulletinFile::Abandon() {
  if (open_) {
    platform::Files().Close(handle_);  // the file is given up: nothing to report
    open_ = false;
  }
  if (!temporary_path_.empty()) {
    platform::Files().Remove(temporary_path_);
    temporary_path_.clear();
  }
  used_ = 0;
}

std::uint8_t BulletinFile::Fail(std::uint8_t number) {
  Abandon();
  return number;
}

}  // namespace bulletin
