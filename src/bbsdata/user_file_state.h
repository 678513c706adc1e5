// The open user file, shared by its record reads (userfile.cc) and the
// statistics pass's read in place (user_pass.cc), whose blocks OLDFILE is
// read in too (baseline.cc). Not for other rooms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bbsdata/layout.h"
#include "failure/failure.h"
#include "platform/failure_numbers.h"
#include "platform/file_system.h"
#include "text/short_string.h"

namespace bbsdata::user_file {

constexpr failure::Site kOpenSite{failure::Subsystem::kBoardFiles, 0x0201};
constexpr failure::Site kSizeSite{failure::Subsystem::kBoardFiles, 0x0202};
constexpr failure::Site kReadSite{failure::Subsystem::kBoardFiles, 0x0203};

// USERS.DAT while it is open is Board().UserFile.

// Where the file cannot be mapped, the pass reads blocks of 84 records,
// about 128 KiB, the read size of cat, which measured as fast as any (20 and
// 40 records were no faster).
constexpr std::uint32_t kBlockRecords = 84;
constexpr std::size_t kBlockBytes = std::size_t{kBlockRecords} * kUserRecordSize;

// DataDir + "USERS.DAT", the name a failure report shows.
text::ShortString FileName();
[[noreturn]] void Stop(std::uint8_t number, failure::Site site);
[[noreturn]] void StopOnErrno(int error, platform::FileOperation operation, failure::Site site);

}  // namespace bbsdata::user_file
