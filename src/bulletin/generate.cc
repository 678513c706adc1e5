#include "bulletin/generate.h"

#include <memory>
#include <string>
#include <string_view>

#include "bbsdata/baseline.h"
#include "bbsdata/fields.h"
#include "bbsdata/homedir.h"
#include "bbsdata/sysfile.h"
#include "bulletin/bulletin_file.h"
#include "bulletin/expand.h"
#include "bulletin/protected_files.h"
#include "console/console.h"
#include "console/pipe_writer.h"
#include "failure/failure.h"
#include "platform/host.h"
#include "stats/rank.h"
#include "text/text.h"

namespace bulletin {
namespace {

// A pair line as GenerateBulletins reads it: blanks cut at both ends, upper
// case, every run of blanks made one blank.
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

}  // namespace

PairLine ReadPairLine(const text::ShortString& line) {
  PairLine pair;
  pair.text = NormalisePairLine(line);
  if (pair.text.empty() || pair.text[0] == ';') return pair;
  const std::size_t blank = pair.text.view().find(' ');
  if (blank == std::string_view::npos) {
    pair.kind = PairLine::Kind::kNoPair;
    return pair;
  }
  pair.kind = PairLine::Kind::kPair;
  pair.template_name = pair.text.view().substr(0, blank);
  pair.bulletin_name = pair.text.view().substr(blank + 1);
  return pair;
}

namespace {

constexpr failure::Site kReadRunConfig{failure::Subsystem::kBulletins, 1};
constexpr failure::Site kOpenTemplate{failure::Subsystem::kBulletins, 2};
constexpr failure::Site kCreateBulletin{failure::Subsystem::kBulletins, 3};
constexpr failure::Site kReadTemplate{failure::Subsystem::kBulletins, 4};
constexpr failure::Site kWriteBulletin{failure::Subsystem::kBulletins, 5};
constexpr failure::Site kCloseTemplate{failure::Subsystem::kBulletins, 6};
constexpr failure::Site kCloseBulletin{failure::Subsystem::kBulletins, 7};
constexpr failure::Site kLookUpRunFile{failure::Subsystem::kBulletins, 8};

const text::ShortString kErrorPrefix = "|09\xFE |11ERROR   - |03";

// The origins say which line of the RunConfig named the template and the
// bulletin.
void WriteBulletin(const text::ShortString& template_name, const text::ShortString& output_name,
                   ProtectedFiles* run_files, const std::string& template_origin,
                   const std::string& bulletin_origin) {
  // One template and one bulletin are open at a time, each with its own
  // fixed buffer of 64 KiB. They are not on the stack: under an address-space
  // limit (ulimit -v) the stack may not grow, and that is a crash, not a
  // failure that can be reported. A run that stops while they are open
  // (also from below, a user record that cannot be read during expansion)
  // closes the template and removes the temporary file as they go.
  const auto template_file = std::make_unique<text::DosTextReader>();
  PendingBulletin bulletin;
  failure::CheckFailure(template_file->Open(template_name.view()), kOpenTemplate,
                        template_name.view(), template_origin);
  PrepareOrStop(bulletin.file(), output_name, run_files, kCreateBulletin, bulletin_origin);
  for (;;) {
    bool at_end = false;
    failure::CheckFailure(template_file->AtEnd(&at_end), kReadTemplate, template_name.view(),
                          template_origin);
    if (at_end) break;
    text::ShortString line;
    failure::CheckFailure(template_file->ReadLine(&line), kReadTemplate, template_name.view(),
                          template_origin);
    failure::CheckFailure(bulletin.file().WriteLine(ExpandLine(line)), kWriteBulletin,
                          output_name.view(), bulletin_origin);
  }
  failure::CheckFailure(template_file->Close(), kCloseTemplate, template_name.view(),
                        template_origin);
  CommitOrStop(bulletin.file(), output_name, kCloseBulletin, bulletin_origin);
}

}  // namespace

PendingBulletin::PendingBulletin() : file_(std::make_unique<BulletinFile>()) {}

PendingBulletin::~PendingBulletin() {
  file_->Abandon();
  if (file_->LeftBehind().empty()) return;
  // On a line of its own: a stop may come in the middle of another message.
  if (console::TheScreen().cursor_column != 1) console::WritePiped("\r\n");
  console::WritePiped(kErrorPrefix + "Couldn't remove the temporary file " +
                      text::ShortString(file_->LeftBehind()) + "\r\n");
}

namespace {

// A failure of Prepare or Commit stops the run: a file of the run refused
// with a line that names it, any other failure as a file failure.
void StopOnFailureOf(const BulletinFile& bulletin, std::uint8_t number,
                     const text::ShortString& output_name, failure::Site site,
                     std::string_view origin) {
  if (number == 0) return;
  if (const ProtectedFile* file = bulletin.Refused()) {
    console::WritePiped(kErrorPrefix + "Won't write " + output_name + ": it is " + file->name +
                        "\r\n");
    failure::StopOnFailure(number, site);
  }
  failure::StopOnFileFailure(number, site, output_name.view(), origin);
}

}  // namespace

void PrepareOrStop(BulletinFile& bulletin, const text::ShortString& output_name,
                   ProtectedFiles* run_files, failure::Site site, std::string_view origin) {
  // A failed create has already cleaned up after itself.
  StopOnFailureOf(bulletin, bulletin.Prepare(output_name.view(), run_files), output_name, site,
                  origin);
}

void CommitOrStop(BulletinFile& bulletin, const text::ShortString& output_name, failure::Site site,
                  std::string_view origin) {
  // A failed commit has already removed the temporary file.
  StopOnFailureOf(bulletin, bulletin.Commit(), output_name, site, origin);
}

void ProtectRunFiles(const text::ShortString& config_name, ProtectedFiles* files) {
  const text::ShortString data_dir = bbsdata::DataDir(bbsdata::Board().SystemRecord);
  for (const text::ShortString& name : {bbsdata::SystemFileName(), data_dir + "USERS.DAT",
                                        data_dir + "CONFRENC.DAT", config_name}) {
    files->Add(name);
  }
  // OLDFILE is read, never written: a bulletin over it would end the
  // period it counts from.
  if (bbsdata::BaselineActive()) files->Add(bbsdata::BaselineName());
  files->AddHostPath(platform::Env().ProgramPath());
  failure::CheckFailure(files->Refresh(), kLookUpRunFile);
}

bool ReadRunConfigLine(text::DosTextReader& run_config, text::ShortString* line) {
  bool at_end = false;
  failure::CheckFailure(run_config.AtEnd(&at_end), kReadRunConfig, run_config.name(),
                        failure::RunConfigOrigin());
  if (at_end) return false;
  failure::CheckFailure(run_config.ReadLine(line), kReadRunConfig, run_config.name(),
                        failure::RunConfigOrigin());
  return true;
}

GenerateOutcome GenerateBulletins(text::DosTextReader& run_config,
                                  const text::ShortString& config_name) {
  GenerateOutcome outcome;
  ProtectedFiles run_files;
  ProtectRunFiles(config_name, &run_files);
  int line_number = 2;  // the pair lines start on line 3
  text::ShortString line;
  while (ReadRunConfigLine(run_config, &line)) {
    ++line_number;
    const PairLine pair = ReadPairLine(line);
    if (pair.kind == PairLine::Kind::kIgnored) continue;
    const std::string where = config_name.str() + " line " + std::to_string(line_number);
    if (pair.kind == PairLine::Kind::kNoPair) {
      failure::AddClosingLine(where + " skipped: \"" + pair.text.str() +
                              "\" names no template and bulletin separated by a blank");
      ++outcome.skipped_pair_lines;
      continue;
    }
    const text::ShortString& template_name = pair.template_name;
    const text::ShortString& output_name = pair.bulletin_name;
    if (!bbsdata::FileExists(template_name)) {
      failure::AddClosingLine(where + ": template " + template_name.str() + " not found (" +
                              failure::HostPlaceText(template_name.view()) + "), so " +
                              output_name.str() + " was not written");
      ++outcome.missing_templates;
      continue;
    }
    WriteBulletin(template_name, output_name, &run_files,
                  failure::RunConfigLineOrigin(config_name.view(), line_number, "template"),
                  failure::RunConfigLineOrigin(config_name.view(), line_number, "bulletin"));
    console::WritePiped("|03Created: |11" + output_name + "\r\n");
  }
  return outcome;
}

}  // namespace bulletin
