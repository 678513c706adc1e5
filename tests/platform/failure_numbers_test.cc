/*
 * Drives FailureNumberFromErrno through a table that pairs an errno value with the file operation
 * that met it, since the number can depend on both. A second test is built only where the host
 * defines EDQUOT, and gives a reached quota the same number as ENOSPC on a write.
 */
#include "platform/failure_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform {
namespace {

TEST(FailureNumbersTest, ErrnoTable) {
  struct Case {
    int error;
    // Part of the key: EIO alone gives 160 on a write, 161 on a read and 162 on a close.
    FileOperation operation;
    int expected;
  } cases[] = {
      {0, FileOperation::kOpen, 0},         {ENOENT, FileOperation::kOpen, 2},
      {ENOTDIR, FileOperation::kOpen, 3},   {ENAMETOOLONG, FileOperation::kOpen, 3},
      {ELOOP, FileOperation::kOpen, 3},     {EMFILE, FileOperation::kOpen, 4},
      {ENFILE, FileOperation::kCreate, 4},  {EACCES, FileOperation::kCreate, 5},
      {EPERM, FileOperation::kRename, 5},   {EISDIR, FileOperation::kRead, 5},
      {ETXTBSY, FileOperation::kCreate, 5}, {ENOSPC, FileOperation::kWrite, 101},
      {EROFS, FileOperation::kCreate, 150}, {EIO, FileOperation::kWrite, 160},
      {EIO, FileOperation::kRead, 161},     {EIO, FileOperation::kClose, 162},
      {EBADF, FileOperation::kRead, 162},   {EINVAL, FileOperation::kSeek, 162},
      {EFBIG, FileOperation::kWrite, 101},  {ENXIO, FileOperation::kCreate, 152},
      {ENOMEM, FileOperation::kOpen, 203},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureNumberFromErrno(c.error, c.operation), c.expected) << "errno " << c.error;
  }
}

// A C library without disk quotas (Windows) has no EDQUOT.
#ifdef EDQUOT
TEST(FailureNumbersTest, AQuotaReachedIsAFullDisk) {
  EXPECT_EQ(FailureNumberFromErrno(EDQUOT, FileOperation::kClose), 101);
}
#endif

}  // namespace
}  // namespace platform
