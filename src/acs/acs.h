// The access-condition language: AcsStrings evaluated for a user.
//
// A condition text is compiled once (compile.h), and the compiled value then
// answers for any number of users. AcsOk is the two steps in one, for
// CurrentUser.
#pragma once

#include "acs/compile.h"
#include "acs/conditions.h"
#include "text/short_string.h"

namespace acs {

// The answer of a compiled AcsString for one user. Conference conditions
// read the run's CONFRENC.DAT (conference_file.h); every C answers as if
// evaluated afresh, a conference already in progress being false. Within
// one evaluation an answer is kept with the in-progress conferences its
// entry can reach, so a board without cycles costs time linear in the size
// of its file. A keyboard break is looked for at each conference.
bool EvaluateAcs(const CompiledAcs& compiled, const Subject& subject);

// For a pass over many users once the run has read its conference answer
// (or found none): a copy of compiled in which each C that needs no
// evaluation of its own (no conference file, no letter, a marked entry, an
// entry without C) is its answer or its entry's tests, walked inline. It
// answers as compiled does but looks for no keyboard break: its caller
// does. Returns false when nothing is replaced (*inlined is then not to be
// used).
bool InlineConferences(const CompiledAcs& compiled, CompiledAcs* inlined);

// Normalises s (upper case, no spaces), honours the "^" (true) and "%"
// (false) markers, then combines its tokens strictly left to right, for
// CurrentUser.
bool AcsOk(const text::ShortString& s);

}  // namespace acs
