// Bulletin generation from the template/output pairs of RunConfig.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_file.h"
#include "bulletin/protected_files.h"
#include "failure/failure.h"
#include "platform/file_system.h"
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

// The line that reports a file written and in place.
text::ShortString CreatedLine(const text::ShortString& output_name);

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
  PendingBulletin(PendingBulletin&&) noexcept = default;
  PendingBulletin& operator=(PendingBulletin&& other);
  ~PendingBulletin() { Drop(); }
  BulletinFile& file() { return *file_; }
  const BulletinFile& file() const { return *file_; }

 private:
  void Drop();
  // On the heap, so that a group takes it over as it is.
  std::unique_ptr<BulletinFile> file_;
};

// Bulletins written (BulletinFile::Finish) and not yet put in place, each
// with its file and directory open: every step of the commit is taken for
// all of them in turn, so that their syncs share the disk's commits. They
// are put in place, and "Created:" said of each in pair order, before
// anything could see them missing or be said after them: when the next
// pair's template or bulletin may be one of them or a device, before a
// closing line, at a failure's stop (failure::SetBeforeStop), when the group
// is full and after the last pair; and when the next pair lacks room for
// its bulletin (a full disk, no descriptor or memory left), which is then
// written again once they are in place. A keyboard break, a signal or a
// lack of memory drops them (removed, each bulletin as it was), as if it had
// come before them: none of them was reported.
class BulletinGroup {
 public:
  // Ten bulletins of the benchmark's board are one group.
  static constexpr std::size_t kMaxHeld = 16;
  // Descriptors left to the rest of the run, which needs about ten, beside
  // the two each held bulletin keeps open: with fewer to spare (ulimit -n,
  // descriptors inherited) fewer are held, down to one at a time. They are
  // counted when a second bulletin is begun.
  static constexpr std::uint64_t kHandlesForTheRest = 64;

  BulletinGroup();
  ~BulletinGroup();
  BulletinGroup(const BulletinGroup&) = delete;
  BulletinGroup& operator=(const BulletinGroup&) = delete;

  bool empty() const { return held_.empty(); }
  // Takes a finished bulletin; when that fills the group, puts all in place.
  void Hold(PendingBulletin bulletin, const text::ShortString& name, std::string_view origin);
  // Before the next pair looks at its files: the first time bulletins are
  // held, sizes the group by the descriptors spare, and puts them in place
  // when they fill it.
  void MakeRoomForNext();
  // Whether the bulletin would go where a held one goes.
  bool HoldsTarget(const BulletinFile& bulletin) const;
  // Whether a held bulletin replaces the file info describes.
  bool HoldsReplacementOf(const platform::FileInfo& info) const;
  // Puts every held bulletin in place in their order and says "Created:" of
  // each, or stops the run after those before the one that failed, as
  // CommitOrStop stops it.
  void PutInPlace();

 private:
  struct Held {
    PendingBulletin bulletin;
    text::ShortString name;
    std::string origin;
  };
  std::vector<Held> held_;
  std::size_t capacity_ = 0;  // 0 until counted (MakeRoomForNext)
};

// Reads run_config from its current position to its end and writes every
// bulletin it names. No bulletin replaces a file of the run (ProtectRunFiles):
// such a pair stops the run with failure 5.
GenerateOutcome GenerateBulletins(text::DosTextReader& run_config,
                                  const text::ShortString& config_name);

}  // namespace bulletin
