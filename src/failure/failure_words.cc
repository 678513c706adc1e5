/*
 * Turns a one-byte failure number into message text and keeps no state: one function chooses words
 * through a switch with numeric fallbacks, the other spells the number at fixed width.
 */
#include "failure/failure_words.h"

#include "platform/failure_numbers.h"

namespace failure {

std::string FailureInWords(std::uint8_t number) {
  switch (number) {
    case platform::kFileNotFound:
      return "File not found";
    case platform::kPathNotFound:
      return "Path not found";
    case platform::kTooManyOpenFiles:
      return "Too many open files";
    case platform::kAccessDenied:
      return "Access denied";
    case platform::kShortRecordRead:
      return "Read past the end of the file";
    case platform::kDiskFull:
      return "Disk full";
    case platform::kFileNotOpen:
      return "File not open";
    case platform::kDeviceErrorBase:
      return "Write-protected";
    case platform::kDeviceErrorBase + 10:
      return "Write fault";
    case platform::kDeviceErrorBase + 11:
      return "Read fault";
    case platform::kDeviceErrorBase + 12:
      return "General failure";
    default:
      break;
  }
  // Reached only by numbers without a case above, so a listed device error keeps its own words;
  // the base itself has a case, hence > and not >=.
  if (number > platform::kDeviceErrorBase) return "Device error " + std::to_string(number);
  return "Error " + std::to_string(number);
}

std::string RuntimeErrorText(std::uint8_t number) {
  std::string text = "Runtime error ";
  // A uint8_t ends at 255, so three digits suffice and leading zeros stay: 203 gives 2, then 20 %
  // 10 = 0, then 3.
  text.push_back(static_cast<char>('0' + number / 100));
  text.push_back(static_cast<char>('0' + number / 10 % 10));
  text.push_back(static_cast<char>('0' + number % 10));
  return text;
}

}  // namespace failure
