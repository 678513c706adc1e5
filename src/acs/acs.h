// The access-condition language: AcsStrings evaluated for CurrentUser.
#pragma once

#include "text/short_string.h"

namespace acs {

// Normalises s (upper case, no spaces), honours the "^" (true) and "%"
// (false) markers, then combines its tokens strictly left to right.
bool AcsOk(const text::ShortString& s);
// The inside of one parenthesised group, already normalised.
bool AcsGroupOk(const text::ShortString& inside);

// Cuts the first token off s (normalised, non-empty) into *token.
void NextAcsToken(text::ShortString* s, text::ShortString* token);
// Runs the test that the first character of a condition text chooses.
bool AcsTest(const text::ShortString& condition);
// Conference condition C: the EntryAcs of the conference letter in the
// run's CONFRENC.DAT (conference_file.h); true when that file is missing. A C without a
// letter from "@" to "Z", or one whose conference is already being
// evaluated (a cycle through the entries), is false. A failed open, read or
// close of the file stops the run.
bool ConferenceOk(const text::ShortString& condition);

}  // namespace acs
