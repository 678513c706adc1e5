// Failure numbers in words, for the messages that name a failed file.
#pragma once

#include <cstdint>
#include <string>

namespace failure {

// "Path not found" for 3, "Disk full" for 101, "Device error 157" for an
// unlisted device error, "Error 42" for an unlisted number.
std::string FailureInWords(std::uint8_t number);

// "Runtime error 005": how the report line of a run that failed begins.
std::string RuntimeErrorText(std::uint8_t number);

}  // namespace failure
