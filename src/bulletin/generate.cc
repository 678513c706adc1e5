#include "bulletin/generate.h"

#include "bbsdata/homedir.h"
#include "bulletin/bulletin_file.h"
#include "bulletin/expand.h"
#include "console/pipe_writer.h"
#include "driver/failure.h"
#include "text/text.h"

namespace bulletin {

namespace {

constexpr std::uint16_t kBulletins = 5;
constexpr driver::FailureSite kReadRunConfig{kBulletins, 1};
constexpr driver::FailureSite kOpenTemplate{kBulletins, 2};
constexpr driver::FailureSite kCreateBulletin{kBulletins, 3};
constexpr driver::FailureSite kReadTemplate{kBulletins, 4};
constexpr driver::FailureSite kWriteBulletin{kBulletins, 5};
constexpr driver::FailureSite kCloseTemplate{kBulletins, 6};
constexpr driver::FailureSite kCloseBulletin{kBulletins, 7};

// Blanks cut at both ends, upper case, every run of blanks made one blank.
text::ShortString NormalisePairLine(const text::ShortString& line) {
  text::ShortString trimmed =
      text::UpperCase(text::StripTrailing(text::StripLeading(line, ' '), ' '));
  text::ShortString s;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed[i] == ' ' && i > 0 && trimmed[i - 1] == ' ') continue;
    s.push_back(trimmed[i]);
  }
  return s;
}

// Stops the run over a failure while a bulletin is being written. The
// temporary file is removed first, so the previous bulletin stays whole and
// nothing is left behind. (A keyboard break cannot strike here: it takes
// effect only after a console write, and the console is written only once
// the bulletin is complete and renamed.)
[[noreturn]] void StopWritingBulletin(BulletinFile& bulletin, std::uint8_t number,
                                      driver::FailureSite site) {
  bulletin.Abandon();
  driver::StopOnFailure(number, site);
}

// The bulletin being written, for the exit cleanup: a failure below the
// writer (a user record that cannot be read during expansion) ends the run
// from there, and its temporary file must not stay behind.
BulletinFile* pending_bulletin = nullptr;

void AbandonPendingBulletin() {
  if (pending_bulletin != nullptr) pending_bulletin->Abandon();
  pending_bulletin = nullptr;
}

void WriteBulletin(const text::ShortString& template_name, const text::ShortString& output_name) {
  // One template and one bulletin are open at a time, each with its own
  // fixed buffer.
  text::DosTextReader template_file;
  BulletinFile bulletin;
  driver::CheckFailure(template_file.Open(template_name.view()), kOpenTemplate);
  // A failed create has already cleaned up after itself.
  driver::CheckFailure(bulletin.Create(output_name.view()), kCreateBulletin);
  pending_bulletin = &bulletin;
  driver::SetExitCleanup(AbandonPendingBulletin);
  for (;;) {
    bool at_end = false;
    if (std::uint8_t number = template_file.AtEnd(&at_end))
      StopWritingBulletin(bulletin, number, kReadTemplate);
    if (at_end) break;
    text::ShortString line;
    if (std::uint8_t number = template_file.ReadLine(&line))
      StopWritingBulletin(bulletin, number, kReadTemplate);
    // A failed write has already removed the temporary file.
    driver::CheckFailure(bulletin.WriteLine(ExpandLine(line)), kWriteBulletin);
  }
  if (std::uint8_t number = template_file.Close())
    StopWritingBulletin(bulletin, number, kCloseTemplate);
  driver::CheckFailure(bulletin.Commit(), kCloseBulletin);
  driver::SetExitCleanup(nullptr);
  pending_bulletin = nullptr;
}

}  // namespace

void GenerateBulletins(text::DosTextReader& run_config) {
  for (;;) {
    bool at_end = false;
    driver::CheckFailure(run_config.AtEnd(&at_end), kReadRunConfig);
    if (at_end) break;
    text::ShortString line;
    driver::CheckFailure(run_config.ReadLine(&line), kReadRunConfig);
    line = NormalisePairLine(line);
    if (line.empty() || line[0] == ';') continue;
    const std::size_t blank = line.view().find(' ');
    if (blank == std::string_view::npos) continue;
    const text::ShortString template_name = line.view().substr(0, blank);
    const text::ShortString output_name = line.view().substr(blank + 1);
    if (!bbsdata::FileExists(template_name)) continue;
    WriteBulletin(template_name, output_name);
    console::WritePiped("|03Created: |11" + output_name + "\r\n");
  }
}

}  // namespace bulletin
