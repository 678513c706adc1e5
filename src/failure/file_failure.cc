// The message that names the file of a failed operation.
#include "console/console.h"
#include "console/pipe_writer.h"
#include "console/screen.h"
#include "failure/failure.h"
#include "failure/failure_words.h"
#include "platform/name_reach.h"

namespace failure {

std::string HostPlaceText(std::string_view dos_name) {
  const platform::NameReach reach = platform::ReachOf(dos_name);
  std::string where;
  if (reach.unmapped_drive != 0) {
    where = std::string("drive ") + reach.unmapped_drive + ": is not mapped; set " +
            platform::DriveVariable(reach.unmapped_drive) + " to its host directory";
  } else if (reach.whole) {
    where = reach.host_path;
  } else {
    where = reach.missing.empty() ? reach.host_path : reach.missing;
  }
  return where;
}

std::string FileFailureText(std::uint8_t number, std::string_view dos_name) {
  return FailureInWords(number) + ": " + std::string(dos_name) + " (" + HostPlaceText(dos_name) +
         ")";
}

void StopOnFileFailure(std::uint8_t number, Site site, std::string_view dos_name) {
  // On a line of its own below whatever the run showed last.
  if (console::TheScreen().cursor_column != 1) console::WritePiped("\r\n");
  console::WritePiped("|09\xFE |11ERROR   - |03");
  const std::string text = FileFailureText(number, dos_name);
  console::WriteLiteral(text);
  console::WritePiped("|07\r\n");
  // A message the screen wrapped comes again whole after the transcript, so
  // that its path can be copied from the mail.
  constexpr std::size_t kPrefixColumns = 12;  // "\xFE ERROR   - "
  if (kPrefixColumns + text.size() > static_cast<std::size_t>(console::kColumns)) {
    AddClosingLine(text);
  }
  StopOnFailure(number, site);
}

}  // namespace failure
