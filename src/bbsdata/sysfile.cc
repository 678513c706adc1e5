/*
 * Fills Board().SystemRecord, from which user_file::FileName derives the path of USERS.DAT, so
 * this read must come before OpenUserFile.
 */
#include "bbsdata/sysfile.h"

#include "bbsdata/homedir.h"
#include "failure/record_file.h"

namespace bbsdata {

namespace {

constexpr failure::RecordSites kSystemFileSites{{failure::Subsystem::kBoardFiles, 0x0101},
                                                {failure::Subsystem::kBoardFiles, 0x0102},
                                                {failure::Subsystem::kBoardFiles, 0x0103}};

}  // namespace

text::ShortString SystemFileName() { return Board().HomeDir + "TARNOVEL.DAT"; }

void ReadSystemRecord(std::string_view home_dir_origin) {
  // The temporary name lives until the whole call ends, so the view into it stays valid
  // throughout.
  failure::ReadFirstRecord(SystemFileName().view(), Board().SystemRecord, kSystemFileSites,
                           home_dir_origin);
}

}  // namespace bbsdata
