// The open user file, shared by its record reads (userfile.cc) and the
// statistics pass's read in place (user_pass.cc). Not for other rooms.
#pragma once

#include <cstdint>

#include "failure/failure.h"
#include "platform/failure_numbers.h"
#include "platform/file_system.h"
#include "text/short_string.h"

namespace bbsdata::user_file {

constexpr failure::Site kOpenSite{failure::Subsystem::kBoardFiles, 0x0201};
constexpr failure::Site kSizeSite{failure::Subsystem::kBoardFiles, 0x0202};
constexpr failure::Site kReadSite{failure::Subsystem::kBoardFiles, 0x0203};

// USERS.DAT while it is open is Board().UserFile.

// DataDir + "USERS.DAT", the name a failure report shows.
text::ShortString FileName();
[[noreturn]] void Stop(std::uint8_t number, failure::Site site);
[[noreturn]] void StopOnErrno(int error, platform::FileOperation operation, failure::Site site);

}  // namespace bbsdata::user_file
