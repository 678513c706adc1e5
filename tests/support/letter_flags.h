// Reads a user's LetterFlags by the rule the conditions compile F with, for
// tests and fuzz targets that check what a record holds.
#pragma once

#include <cstdint>

#include "bbsdata/fields.h"

namespace testsupport {

// Whether character is in the user's LetterFlags; one outside the set's
// range never is.
inline bool LetterFlag(bbsdata::UserView u, std::uint8_t character) {
  if (!bbsdata::InLetterFlagsRange(character)) return false;
  const bbsdata::RecordBit bit = bbsdata::LetterFlagBit(character);
  return (u[bit.offset] & bit.mask) != 0;
}

}  // namespace testsupport
