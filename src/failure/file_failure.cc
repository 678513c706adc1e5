// The message that names the file of a failed operation.
#include <string>

#include "console/console.h"
#include "console/pipe_writer.h"
#include "console/screen.h"
#include "failure/failure.h"
#include "failure/failure_words.h"
#include "platform/name_reach.h"

namespace failure {

std::string UnmappedDriveText(char drive) {
  return std::string("drive ") + drive + ": is not mapped; set " + platform::DriveVariable(drive);
}

std::string HostPlaceText(std::string_view dos_name) {
  return HostPlaceText(platform::ReachOf(dos_name));
}

std::string HostPlaceText(const platform::NameReach& reach) {
  if (reach.unmapped_drive != 0) {
    return UnmappedDriveText(reach.unmapped_drive) + " to its host directory";
  }
  if (reach.whole) return reach.host_path;
  return reach.missing.empty() ? reach.host_path : reach.missing;
}

std::string FileFailureText(std::uint8_t number, std::string_view dos_name) {
  return FailureInWords(number) + ": " + std::string(dos_name) + " (" + HostPlaceText(dos_name) +
         ")";
}

std::string FileFailureLine(std::uint8_t number, std::string_view dos_name,
                            std::string_view origin) {
  return FileFailureText(number, dos_name) + "; the name comes from " + std::string(origin);
}

std::string RunConfigLineOrigin(std::string_view config_name, int line, std::string_view role) {
  return "line " + std::to_string(line) + " of " + std::string(config_name) + " (the " +
         std::string(role) + ")";
}

std::string DataDirOrigin(std::string_view system_file) {
  return "DataDir of " + std::string(system_file);
}

std::string CommandLineOrigin(std::string_view what) {
  return "the command line (" + std::string(what) + ")";
}

std::string RunConfigOrigin() { return CommandLineOrigin("the RunConfig"); }

void StopOnFileFailure(std::uint8_t number, Site site, std::string_view dos_name,
                       std::string_view origin) {
  console::CheckKeyboardBreak();
  DoWorkBeforeStop();
  // On a line of its own below whatever the run showed last.
  if (console::TheScreen().cursor_column != 1) console::WritePiped("\r\n");
  console::WritePiped("|09\xFE |11ERROR   - |03");
  console::WriteLiteral(FileFailureText(number, dos_name));
  console::WritePiped("|07\r\n");
  // Whole after the transcript (the screen may have wrapped it, so that its
  // path could not be copied from the mail), with where the name came from.
  AddClosingLine(FileFailureLine(number, dos_name, origin));
  StopOnFailure(number, site);
}

}  // namespace failure
