// Bulletin generation from the template/output pairs of RunConfig.
#pragma once

#include "text/dos_text_reader.h"

namespace bulletin {

// Reads run_config from its current position to its end and writes every
// bulletin it names.
void GenerateBulletins(text::DosTextReader& run_config);

}  // namespace bulletin
