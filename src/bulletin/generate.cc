#include "bulletin/generate.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bbsdata/baseline.h"
#include "bbsdata/board_state.h"
#include "bbsdata/fields.h"
#include "bbsdata/homedir.h"
#include "bbsdata/sysfile.h"
#include "bulletin/bulletin_file.h"
#include "bulletin/expand.h"
#include "bulletin/protected_files.h"
#include "console/console.h"
#include "console/pipe_writer.h"
#include "failure/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/file_system.h"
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

// A failure of Prepare or Commit stops the run: a file of the run refused
// with a line that names it, any other failure as a file failure.
void StopOnFailureOf(const BulletinFile& bulletin, std::uint8_t number,
                     const text::ShortString& output_name, failure::Site site,
                     std::string_view origin) {
  if (number == 0) return;
  if (const ProtectedFile* file = bulletin.Refused()) {
    // Said after the bulletins held before it, which a pending break drops
    // instead, as the other stops do.
    console::CheckKeyboardBreak();
    failure::DoWorkBeforeStop();
    console::WritePiped(kErrorPrefix + "Won't write " + output_name + ": it is " + file->name +
                        "\r\n");
    failure::StopOnFailure(number, site);
  }
  failure::StopOnFileFailure(number, site, output_name.view(), origin);
}

// A failure that only a lack of room makes, which the held bulletins may
// be the cause of: a full disk or quota, no descriptor or memory left.
bool LacksRoom(std::uint8_t number, const BulletinGroup& group) {
  return !group.empty() &&
         (number == platform::kDiskFull || number == platform::kTooManyOpenFiles ||
          number == platform::kOutOfMemory);
}

// The origins say which line of the RunConfig named the template and the
// bulletin. False when the bulletin lacked room while others were held:
// nothing of it is left, and it is to be written again once they are in
// place.
bool WriteBulletin(const text::ShortString& template_name, const text::ShortString& output_name,
                   ProtectedFiles* run_files, const std::string& template_origin,
                   const std::string& bulletin_origin, BulletinGroup* group) {
  // One template is read and one bulletin written at a time, each with a
  // buffer of 64 KiB (a held bulletin keeps only its two descriptors). The
  // buffers are not on the stack: under an address-space limit (ulimit -v)
  // the stack may not grow, and that is a crash, not a failure that can be
  // reported. A run that stops while they are open (also from below, a user
  // record that cannot be read during expansion) closes the template and
  // removes the temporary file as they go.
  // Its buffer is filled before it is read: not cleared first.
  const auto template_file = std::make_unique_for_overwrite<text::DosTextReader>();
  PendingBulletin bulletin;
  const std::uint8_t opened = template_file->Open(template_name.view());
  if (LacksRoom(opened, *group)) return false;
  failure::CheckFailure(opened, kOpenTemplate, template_name.view(), template_origin);
  std::uint8_t prepared = bulletin.file().Prepare(output_name.view(), run_files);
  if (!group->empty()) {
    if (prepared == 0 && bulletin.file().direct()) {
      // A device or FIFO is written at once, after the held ones; opened
      // once only, as a FIFO's reader ends at the first close.
      group->PutInPlace();
    } else if (prepared == 0 && group->HoldsTarget(bulletin.file())) {
      // The plan may have met a held bulletin (its place, a link to where
      // one goes): made again once they are in place.
      bulletin = PendingBulletin();
      group->PutInPlace();
      prepared = bulletin.file().Prepare(output_name.view(), run_files);
    }
  }
  // A failed create has already cleaned up after itself.
  if (LacksRoom(prepared, *group)) return false;
  StopOnFailureOf(bulletin.file(), prepared, output_name, kCreateBulletin, bulletin_origin);
  for (;;) {
    bool at_end = false;
    failure::CheckFailure(template_file->AtEnd(&at_end), kReadTemplate, template_name.view(),
                          template_origin);
    if (at_end) break;
    text::ShortString line;
    failure::CheckFailure(template_file->ReadLine(&line), kReadTemplate, template_name.view(),
                          template_origin);
    const std::uint8_t written = bulletin.file().WriteLine(ExpandLine(line));
    if (LacksRoom(written, *group)) return false;
    failure::CheckFailure(written, kWriteBulletin, output_name.view(), bulletin_origin);
  }
  failure::CheckFailure(template_file->Close(), kCloseTemplate, template_name.view(),
                        template_origin);
  if (bulletin.file().direct()) {
    CommitOrStop(bulletin.file(), output_name, kCloseBulletin, bulletin_origin);
    console::WritePiped(CreatedLine(output_name));
    return true;
  }
  const std::uint8_t finished = bulletin.file().Finish();
  if (LacksRoom(finished, *group)) return false;
  StopOnFailureOf(bulletin.file(), finished, output_name, kCloseBulletin, bulletin_origin);
  group->Hold(std::move(bulletin), output_name, bulletin_origin);
  return true;
}

// Whether the template may be, or lead to, a held bulletin, or be skipped
// with a closing line while they are held: a pattern, a name that cannot be
// resolved now (it may name one of them once in place, or the lookup lacked
// a descriptor they hold), no ordinary file, or a file one of them replaces
// (by any name or link).
bool TemplateMayMeet(const BulletinGroup& group, const text::ShortString& template_name) {
  if (platform::HasWildcards(template_name.view())) return true;
  std::string host_path;
  platform::FileInfo info;
  if (platform::ResolveExisting(template_name.view(), &host_path) != 0 ||
      platform::Files().Stat(host_path, &info) != 0 || info.kind != platform::FileKind::kRegular) {
    return true;
  }
  return group.HoldsReplacementOf(info);
}

}  // namespace

text::ShortString CreatedLine(const text::ShortString& output_name) {
  return "|03Created: |11" + output_name + "\r\n";
}

PendingBulletin::PendingBulletin() : file_(std::make_unique<BulletinFile>()) {}

PendingBulletin& PendingBulletin::operator=(PendingBulletin&& other) {
  if (this != &other) {
    Drop();
    file_ = std::move(other.file_);
  }
  return *this;
}

void PendingBulletin::Drop() {
  if (file_ == nullptr) return;
  file_->Abandon();
  if (file_->LeftBehind().empty()) return;
  // On a line of its own: a stop may come in the middle of another message.
  if (console::TheScreen().cursor_column != 1) console::WritePiped("\r\n");
  console::WritePiped(kErrorPrefix + "Couldn't remove the temporary file " +
                      text::ShortString(file_->LeftBehind()) + "\r\n");
}

BulletinGroup::BulletinGroup() = default;

BulletinGroup::~BulletinGroup() {
  if (!held_.empty()) failure::SetBeforeStop(nullptr, nullptr);
}

void BulletinGroup::Hold(PendingBulletin bulletin, const text::ShortString& name,
                         std::string_view origin) {
  if (held_.empty()) {
    failure::SetBeforeStop([](void* group) { static_cast<BulletinGroup*>(group)->PutInPlace(); },
                           this);
  }
  held_.push_back(Held{std::move(bulletin), name, std::string(origin)});
  if (held_.size() == capacity_) PutInPlace();
}

void BulletinGroup::MakeRoomForNext() {
  if (held_.empty() || capacity_ != 0) return;
  // Counted when a second bulletin is begun, not before: a run of one
  // bulletin needs no count (a listing of /proc/self/fd, 50-70 us of the
  // typical run). The one held already holds its two, which the count
  // leaves out.
  capacity_ = 1;
  const std::uint64_t spare = platform::Files().SpareHandles();
  if (spare > kHandlesForTheRest) {
    capacity_ = static_cast<std::size_t>(
        std::min<std::uint64_t>(kMaxHeld, (spare - kHandlesForTheRest) / 2 + 1));
  }
  held_.reserve(capacity_);
  if (held_.size() >= capacity_) PutInPlace();
}

bool BulletinGroup::HoldsTarget(const BulletinFile& bulletin) const {
  for (const Held& held : held_) {
    if (held.bulletin.file().SameTarget(bulletin)) return true;
  }
  return false;
}

bool BulletinGroup::HoldsReplacementOf(const platform::FileInfo& info) const {
  for (const Held& held : held_) {
    if (held.bulletin.file().Replaces(info)) return true;
  }
  return false;
}

void BulletinGroup::PutInPlace() {
  if (held_.empty()) return;
  // A stop from here on is this group's own, or comes after it.
  failure::SetBeforeStop(nullptr, nullptr);
  std::size_t placed = 0;
  std::uint8_t failed = 0;
  while (placed < held_.size() && (failed = held_[placed].bulletin.file().PutInPlace()) == 0) {
    ++placed;
  }
  // The first directory sync takes every rename before it to the disk.
  std::size_t reported = 0;
  std::uint8_t sync_failed = 0;
  {
    // What is in place is reported whole before a break is taken.
    const console::BreakHold hold;
    while (reported < placed && (sync_failed = held_[reported].bulletin.file().SyncPlace()) == 0) {
      console::WritePiped(CreatedLine(held_[reported].name));
      ++reported;
    }
  }
  if (sync_failed != 0) failed = sync_failed;
  if (failed != 0) {
    // The rest stay held, to be dropped as the stop unwinds.
    const Held& failing = held_[reported];
    StopOnFailureOf(failing.bulletin.file(), failed, failing.name, kCloseBulletin, failing.origin);
  }
  held_.clear();
  console::CheckKeyboardBreak();
}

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
  BulletinGroup group;
  int line_number = 2;  // the pair lines start on line 3
  text::ShortString line;
  while (ReadRunConfigLine(run_config, &line)) {
    ++line_number;
    const PairLine pair = ReadPairLine(line);
    if (pair.kind == PairLine::Kind::kIgnored) continue;
    const std::string where = config_name.str() + " line " + std::to_string(line_number);
    if (pair.kind == PairLine::Kind::kNoPair) {
      group.PutInPlace();
      failure::AddClosingLine(where + " skipped: \"" + pair.text.str() +
                              "\" names no template and bulletin separated by a blank");
      ++outcome.skipped_pair_lines;
      continue;
    }
    const text::ShortString& template_name = pair.template_name;
    const text::ShortString& output_name = pair.bulletin_name;
    group.MakeRoomForNext();
    if (!group.empty() && TemplateMayMeet(group, template_name)) group.PutInPlace();
    if (!bbsdata::FileExists(template_name)) {
      failure::AddClosingLine(where + ": template " + template_name.str() + " not found (" +
                              failure::HostPlaceText(template_name.view()) + "), so " +
                              output_name.str() + " was not written");
      ++outcome.missing_templates;
      continue;
    }
    const std::string template_origin =
        failure::RunConfigLineOrigin(config_name.view(), line_number, "template");
    const std::string bulletin_origin =
        failure::RunConfigLineOrigin(config_name.view(), line_number, "bulletin");
    // Codes without a place read the user in memory: a second try starts
    // from the same one.
    const bbsdata::UserRecordBytes user = bbsdata::Board().CurrentUser;
    const std::int32_t user_index = bbsdata::Board().UserIndex;
    if (!WriteBulletin(template_name, output_name, &run_files, template_origin, bulletin_origin,
                       &group)) {
      group.PutInPlace();
      bbsdata::Board().CurrentUser = user;
      bbsdata::Board().UserIndex = user_index;
      WriteBulletin(template_name, output_name, &run_files, template_origin, bulletin_origin,
                    &group);
    }
  }
  group.PutInPlace();
  return outcome;
}

}  // namespace bulletin
