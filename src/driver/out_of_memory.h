// Running out of memory ends the run like any other failure: failure 203
// (the heap overflow of the Turbo-era runtime) with its report line and the
// usual cleanup, never an abort.
#pragma once

#include "failure/failure.h"

namespace driver {

// Installs the handler that the C++ allocator calls when it finds no memory,
// and sets aside the little memory that reporting the failure needs. Call
// it first, before anything allocates.
void ReportOutOfMemoryAsFailure();

// The stop of a run that ran out of memory (std::bad_alloc): failure 203.
failure::RunStop OutOfMemoryStop();

}  // namespace driver
