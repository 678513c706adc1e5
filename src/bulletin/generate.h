// Bulletin generation from the template/output pairs of RunConfig.
#pragma once

#include <memory>
#include <string_view>

#include "bulletin/bulletin_file.h"
#include "bulletin/protected_files.h"
#include "failure/failure.h"
#include "text/dos_text_reader.h"
#include "text/short_string.h"

namespace bulletin {

// A RunConfig line from line 3 on, as a run takes it: blank or a comment,
// a line that names no template and bulletin separated by a blank (a Tab
// does not separate them; the run skips it), or a pair.
struct PairLine {
  enum class Kind { kIgnored, kNoPair, kPair };
  Kind kind = Kind::kIgnored;
  text::ShortString text;  // normalised
  text::ShortString template_name;
  text::ShortString bulletin_name;
};
PairLine ReadPairLine(const text::ShortString& line);

// Reads the RunConfig's next line into *line, or stops the run on a failed
// read; false at the end of the file.
bool ReadRunConfigLine(text::DosTextReader& run_config, text::ShortString* line);

// What a pass over the pair lines left undone: lines that were neither
// blank, a comment nor a template and a bulletin separated by a blank, and
// pairs whose template was not there.
struct GenerateOutcome {
  int skipped_pair_lines = 0;
  int missing_templates = 0;
};

// The files of the run no bulletin may replace: the board's three, the
// RunConfig (config_name), with --since OLDFILE, and the running program;
// looked up once here, and again before each bulletin is put in place. A
// lookup that fails for another reason than absence stops the run.
void ProtectRunFiles(const text::ShortString& config_name, ProtectedFiles* files);

// Creates the bulletin (BulletinFile::Prepare) or stops the run: a file of
// the run refused with a line that names it, any other failure as a file
// failure of output_name, at site, whose name came from origin. run_files are
// kept until the commit.
void PrepareOrStop(BulletinFile& bulletin, const text::ShortString& output_name,
                   ProtectedFiles* run_files, failure::Site site, std::string_view origin);
// Puts the bulletin in place (BulletinFile::Commit) or stops the run as
// PrepareOrStop does: a file of the run may have come to its place meanwhile.
void CommitOrStop(BulletinFile& bulletin, const text::ShortString& output_name, failure::Site site,
                  std::string_view origin);

// The bulletin being written, abandoned when destroyed before its commit: a
// run that stops (also from below the writer, a user record that cannot be
// read during expansion, or a signal) leaves no temporary file, and one that
// cannot be removed (an append-only directory) is named on the console.
class PendingBulletin {
 public:
  PendingBulletin();
  PendingBulletin(const PendingBulletin&) = delete;
  PendingBulletin& operator=(const PendingBulletin&) = delete;
  ~PendingBulletin();
  BulletinFile& file() { return *file_; }

 private:
  // Not on the stack: it holds a chunk of 64 KiB (see WriteBulletin).
  std::unique_ptr<BulletinFile> file_;
};

// Reads run_config from its current position to its end and writes every
// bulletin it names. No bulletin replaces a file of the run (ProtectRunFiles):
// such a pair stops the run with failure 5.
GenerateOutcome GenerateBulletins(text::DosTextReader& run_config,
                                  const text::ShortString& config_name);

}  // namespace bulletin
