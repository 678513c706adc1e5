/*
 * Predicts what a run would do and reports it with a verdict and an exit code, writing no
 * bulletin. CheckRun reads the head of the RunConfig, opens the board files and makes the
 * statistics pass for real, then follows the pair lines against a disk on which earlier bulletins
 * are merely planned. Findings collect in a Report, whose problem count decides the exit code,
 * while Simulation holds what a run would have written and where it first stops. Each stage must
 * be named in Interruption before it starts, since a failure thrown from it is reported under that
 * name.
 */
#include "driver/check.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "acs/acs.h"
#include "acs/conference_file.h"
#include "bbsdata/baseline.h"
#include "bbsdata/fields.h"
#include "bbsdata/homedir.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "bulletin/bulletin_plan.h"
#include "bulletin/expand.h"
#include "bulletin/generate.h"
#include "bulletin/protected_files.h"
#include "console/console.h"
#include "console/pipe_writer.h"
#include "driver/condition_report.h"
#include "driver/planned_files.h"
#include "driver/report.h"
#include "driver/run_steps.h"
#include "failure/failure.h"
#include "failure/failure_words.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"
#include "platform/name_reach.h"
#include "stats/build.h"
#include "stats/rank.h"
#include "text/text.h"

namespace driver {
namespace {

// Names the single kind found, or counts each kind when they are mixed: 10 CR LF and 2 LF give
// "mixed line ends: 10 CR LF 2 LF".
std::string LineEndsInWords(const text::LineEndCounts& ends) {
  const int kinds = (ends.crlf > 0) + (ends.cr > 0) + (ends.lf > 0);
  if (kinds == 0) return "no line ends (one line)";
  if (kinds == 1) {
    if (ends.crlf > 0) return "CR LF line ends (DOS)";
    if (ends.lf > 0) return "LF line ends (Linux)";
    return "CR line ends";
  }
  std::string s = "mixed line ends:";
  if (ends.crlf > 0) s += " " + std::to_string(ends.crlf) + " CR LF";
  if (ends.cr > 0) s += " " + std::to_string(ends.cr) + " CR";
  if (ends.lf > 0) s += " " + std::to_string(ends.lf) + " LF";
  return s;
}

// Where a DOS name leads on the host, in words for the report.
std::string WhereOnHost(std::string_view dos_name) {
  const platform::NameReach reach = platform::ReachOf(dos_name);
  // A name that can be followed to its end gives the host path; otherwise an unmapped drive is
  // reported ahead of a missing part of the path.
  if (reach.whole) return reach.host_path;
  if (reach.unmapped_drive != 0) return failure::UnmappedDriveText(reach.unmapped_drive);
  return "not there: no " + reach.missing;
}

// RunStopsWhere and ReportInterruption both take their wording from here, so a stop reads the same
// in either place.
std::string RunStops(std::uint8_t number) {
  return failure::FailureInWords(number) + ": a run stops here with " +
         failure::RuntimeErrorText(number);
}

// Lists what the environment maps to the letters A to Z. A variable that is set but empty counts
// as not mapped, so a set of empty variables still gives the line that says no letter is mapped.
void ReportDrives(Report* report) {
  bool any = false;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string> mapped = platform::Env().Get(platform::DriveVariable(letter));
    if (!mapped.has_value() || mapped->empty()) continue;
    any = true;
    report->Add({Piped("  |03drive " + std::string(1, letter) + ": is |11"), Literal(*mapped),
                 Piped(" |08(" + platform::DriveVariable(letter) + ")")});
  }
  if (!any) report->Add({Piped("  |03no drive letter is mapped (no TNBUL_DRIVE_A to _Z is set)")});
}

// found: TARNOVEL.DAT is there; record_read: its record was read.
void ReportBoardFiles(bool from_line2, bool found, bool record_read, Report* report) {
  report->Heading("Board files");
  const text::ShortString system_file = bbsdata::SystemFileName();
  report->Add({Piped("  |03TARNOVEL.DAT: |11"), Literal(system_file.str()), Piped(" |08("),
               Literal(WhereOnHost(system_file.view())), Piped(")")});
  report->Add({Piped("    |03the directory comes from "), Literal(HomeDirOrigin(from_line2))});
  if (!found) {
    report->Problem({Piped("no TARNOVEL.DAT there: a run stops with \"Couldn't find "),
                     Literal(system_file.str()), Piped("\"")},
                    4);
    for (const std::string& line : MissingSystemFileText(from_line2)) {
      report->Add({Piped("    |03"), Literal(line)});
    }
    ReportDrives(report);
    return;
  }
  // DataDir comes from the record, so without it the paths of USERS.DAT and CONFRENC.DAT cannot be
  // given.
  if (!record_read) return;
  const text::ShortString data_dir = bbsdata::DataDir(bbsdata::Board().SystemRecord);
  report->Add({Piped("  |03DataDir (from TARNOVEL.DAT): |11"),
               Literal(data_dir.empty() ? "(empty: the current directory)" : data_dir.str())});
  const text::ShortString users = data_dir + "USERS.DAT";
  report->Add({Piped("  |03USERS.DAT: |11"), Literal(users.str()), Piped(" |08("),
               Literal(WhereOnHost(users.view())), Piped(")")});
  const text::ShortString conferences = data_dir + "CONFRENC.DAT";
  // A missing CONFRENC.DAT is plain information here, neither a problem nor a warning, so it does
  // not change the verdict.
  if (bbsdata::FileExists(conferences)) {
    report->Add({Piped("  |03CONFRENC.DAT: |11"), Literal(conferences.str()), Piped(" |08("),
                 Literal(WhereOnHost(conferences.view())), Piped(")")});
  } else {
    report->Add({Piped("  |03CONFRENC.DAT: not there, so every conference condition (C) is true")});
  }
  ReportDrives(report);
}

// Shows the outcome of the pass: the baseline if one is active, how the users divide, and the
// first place of each table. It reads the rank tables and loads user records, so BuildStatistics
// must have run and the board files must be open.
void ReportRanking(const stats::PassCounts& counts, Report* report) {
  report->Heading("Ranking");
  if (bbsdata::BaselineActive()) {
    const text::ShortString& since = bbsdata::BaselineName();
    report->Add({Piped("  |03period: since |11"), Literal(since.str()), Piped(" |08("),
                 Literal(WhereOnHost(since.view())), Piped(")")});
    const std::uint32_t baseline = bbsdata::BaselineRecordCount();
    report->Add(
        {Piped("    |03its " + std::to_string(baseline) +
               (baseline == 1 ? " record is" : " records are") + " the baseline, last changed " +
               bbsdata::BaselineTime() + "; the tables count what grew since")});
  }
  // Each record is ranked, excluded or short of the condition: 120 records with 90 ranked and 10
  // excluded leave 20. The numbers are unsigned, so the first two groups must not add up to more
  // than the records.
  const std::uint32_t not_met = counts.records - counts.ranked - counts.excluded;
  report->Add({Piped("  |03" + std::to_string(counts.records) + " users in USERS.DAT: |11" +
                     std::to_string(counts.ranked) + " ranked")});
  report->Add(
      {Piped("    |03" + std::to_string(counts.excluded) + " left out by the excluded status, " +
             std::to_string(not_met) + " not meeting the condition")});
  // With --strict an empty ranking is a problem and makes the check fail; without it the same
  // ranking is a warning and leaves the exit code alone.
  if (StrictKeepsLastBulletins(counts)) {
    report->Problem({Piped("the condition ranks nobody, so with --strict a run replaces no "
                           "bulletin and ends with 10")},
                    2);
  } else if (counts.ranked == 0) {
    report->Warning({Piped("the condition ranks nobody: every place shows <none>")}, 2);
  }
  for (int t = 0; t < stats::kTableCount; ++t) {
    // Slot 1 holds the first place; user number 0 in it means that nobody has a place in this
    // table.
    const stats::RankEntry& first = stats::Tables().RankTables[t].slots[1];
    const bool ratio = stats::IsRatioTable(t);
    std::string label =
        std::string("  |03table ") + stats::kTableLetters[t] + " (" + stats::kTableRanks[t] + "): ";
    if (first.user == 0) {
      report->Add({Piped(label + "|08nobody")});
      continue;
    }
    const std::string value = " |03with " + (ratio ? bulletin::RatioText(first.value).str()
                                                   : std::to_string(first.value));
    // A run reads the record only for a template's code or the document:
    // failing here is not where it stops.
    if (const std::uint8_t failure = bbsdata::TryLoadUserByNumber(first.user)) {
      // A break fails the read as it would any: it stops the check all the same.
      console::CheckKeyboardBreak();
      report->Add({Piped(label + "|11user " + std::to_string(first.user) + value)});
      report->Warning(
          {Piped("its record could not be read just now (" + failure::FailureInWords(failure) +
                 "): a run that reads it for a template's code or the JSON "
                 "document stops with " +
                 failure::RuntimeErrorText(failure))},
          4);
      continue;
    }
    // The load that succeeded above has left the record in Board().CurrentUser, from which the
    // name is taken.
    report->Add({Piped(label + "|11"),
                 Literal(text::NameCase(bbsdata::Name(bbsdata::Board().CurrentUser)).str()),
                 Piped(value)});
  }
}

// The run followed pair by pair, writing nothing: the bulletins it would
// have written so far (templates of later pairs), and where it would stop.
struct Simulation {
  // Files that a bulletin must not replace; filled by ProtectRunFiles before the first pair is
  // planned.
  bulletin::ProtectedFiles run_files;
  // Points at a local of ReportPairs, which sets it back to null at its end, before that local
  // goes away.
  PlannedFiles* files = nullptr;  // while the pairs are followed
  // No longer grows once a stop is set, so it can end below `named`.
  int written = 0;
  // Upper-cased target path to the first line that writes it.
  std::map<std::string, int> bulletins_seen;
  // Counts each line that names a template and a bulletin, also one that is skipped or comes after
  // a stop.
  int named = 0;
  std::string stop;                   // where and why a run stops, in words; empty while it goes on
  bool keeps_last_bulletins = false;  // StrictKeepsLastBulletins
};

// A byte-order mark or UTF-8 sequences in text read as code page 437.
struct Encoding {
  bool byte_order_mark = false;
  bool utf8 = false;
  // Called line by line; a flag once set stays set, so one line is enough for the warning about
  // the whole file.
  void Look(const text::ShortString& line, bool first_line) {
    const std::string_view s = line.view();
    if (first_line && s.substr(0, 3) == "\xEF\xBB\xBF") byte_order_mark = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto lead = static_cast<std::uint8_t>(s[i]);
      // How many continuation bytes the lead byte calls for. In E2 94 80 the lead calls for 2 and
      // both followers have the form 10xxxxxx, so it counts as UTF-8. The code page 437 line C4 C4
      // does not: C4 calls for 1, and a second C4 is no continuation byte.
      const std::size_t more = lead >= 0xC2 && lead <= 0xDF   ? 1
                               : lead >= 0xE0 && lead <= 0xEF ? 2
                               : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                              : 0;
      // A sequence cut off by the end of the line proves nothing and is passed over.
      if (more == 0 || i + more >= s.size() + 0) continue;
      bool continued = true;
      for (std::size_t k = 1; k <= more; ++k) {
        continued = continued && (static_cast<std::uint8_t>(s[i + k]) & 0xC0) == 0x80;
      }
      if (continued) utf8 = true;
    }
  }
  // One warning for the file, with the command that converts it.
  void Warn(const std::string& host_path, Report* report, int indent) const {
    if (!byte_order_mark && !utf8) return;
    const std::string quoted = "'" + host_path + "'";
    const std::string converted = "'" + host_path + ".437'";
    // Code page 437 has no character for the mark, so sed takes it off first, and iconv then reads
    // the pipe instead of the file. The result goes to a .437 file and is moved into place
    // afterwards, because redirecting onto the input file would empty it before it is read.
    const std::string strip =
        byte_order_mark ? "sed '1s/^\\xEF\\xBB\\xBF//' " + quoted + " | " : "";
    report->Warning(
        {Piped(byte_order_mark ? "it starts with a UTF-8 byte-order mark"
                               : "it holds UTF-8 (box lines would come out as "
                                 "\xE2\x94\x80\xE2\x94\x80)"),
         Piped("; the run reads code page 437. Convert it: "),
         Literal(strip + "iconv -f UTF-8 -t CP437 " + (byte_order_mark ? "" : quoted + " ") + "> " +
                 converted + " && mv " + converted + " " + quoted)},
        indent);
  }
};

// The template as the run reads it, line by line: 0, or the failure number
// and whether it came at the open.
struct TemplateRead {
  std::uint8_t failure = 0;
  // Tells ReportPair on which side of the bulletin's creation the failure falls: an open failure
  // comes before it, a read failure after it.
  bool at_open = false;
};

// Reads the template to its end to count the lines and the kinds of line end. The report gets an
// entry only if all of it could be read; a failure goes back to ReportPair, which puts it in its
// place in the run's order.
TemplateRead ReportTemplate(const text::ShortString& name, Report* report) {
  std::string host;
  bool found = false;
  platform::FindOrdinaryFile(name.view(), &found, &host);
  text::DosTextReader reader;
  // at_open starts as true and is cleared once the open has succeeded, so any later failure counts
  // as one of reading.
  TemplateRead read{reader.Open(name.view()), true};
  if (read.failure != 0) return read;
  read.at_open = false;
  std::uint32_t lines = 0;
  Encoding encoding;
  while (read.failure == 0) {
    bool at_end = false;
    read.failure = reader.AtEnd(&at_end);
    if (read.failure != 0 || at_end) break;
    text::ShortString line;
    read.failure = reader.ReadLine(&line);
    // The count is still 0 for the first line alone, the one place where a byte-order mark is
    // looked for.
    if (read.failure == 0) encoding.Look(line, lines++ == 0);
  }
  (void)reader.Close();
  if (read.failure != 0) return read;
  report->Add({Piped("    |03template: |07"), Literal(platform::ShownPath(host)),
               Piped(" |08(" + LineEndsInWords(reader.line_ends()) + ", " + std::to_string(lines) +
                     (lines == 1 ? " line)" : " lines)"))});
  encoding.Warn(platform::ShownPath(host), report, 4);
  return read;
}

// The run stops where (at a pair, or at the JSON file): a problem, and the
// stop for the verdict.
void RunStopsWhere(const std::string& where, std::uint8_t failure, ReportLine what, Simulation* run,
                   Report* report) {
  what.push_back(Piped("; " + RunStops(failure)));
  report->Problem(std::move(what), 4);
  // The first stop is where the run ends; later ones still count as problems but leave this text
  // alone.
  if (!run->stop.empty()) return;
  run->stop = "a run stops " + where + ", with " + failure::RuntimeErrorText(failure);
}

void RunStopsAt(int line_number, const std::string& step, std::uint8_t failure, ReportLine what,
                Simulation* run, Report* report) {
  RunStopsWhere("at line " + std::to_string(line_number) + ", " + step, failure, std::move(what),
                run, report);
}

// Whether an obstacle is the bulletin's directory's, not the file's.
bool AboutDirectory(bulletin::Obstacle obstacle) {
  // The answer decides which path PlanObstacle names: the directory for the obstacles listed here,
  // the target itself for the others.
  switch (obstacle) {
    case bulletin::Obstacle::kNoPath:
    case bulletin::Obstacle::kNoNewFiles:
    case bulletin::Obstacle::kReadOnlyMount:
    case bulletin::Obstacle::kLockedDirectory:
    case bulletin::Obstacle::kRemovedDirectory:
    case bulletin::Obstacle::kNotWritable:
      return true;
    default:
      return false;
  }
}

// Why the run will not write a bulletin, after its host path.
const char* ObstacleInWords(bulletin::Obstacle obstacle) {
  switch (obstacle) {
    case bulletin::Obstacle::kNoPath:
      return "is not there";
    case bulletin::Obstacle::kDirectory:
      return "is a directory";
    case bulletin::Obstacle::kSocket:
      return "is a UNIX socket, which takes no bulletin";
    case bulletin::Obstacle::kReadOnly:
      return "is read-only";
    case bulletin::Obstacle::kUnchangeable:
      return "is immutable or append-only (chattr)";
    case bulletin::Obstacle::kNoNewFiles:
      return "takes no new files (/proc, /sys)";
    case bulletin::Obstacle::kReadOnlyMount:
      return "is on a read-only file system";
    case bulletin::Obstacle::kLockedDirectory:
      return "is append-only or immutable (chattr), so no file in it can be replaced";
    case bulletin::Obstacle::kRemovedDirectory:
      return "was removed (a deleted working directory)";
    case bulletin::Obstacle::kNotWritable:
      return "is not writable";
    // kRunFile does not get this far: PlanObstacle words it on its own.
    default:
      return "could not be looked at";
  }
}

// Describes a bulletin that can be written, so the caller must have seen plan.failure as 0. What
// it adds for a device or a FIFO is a warning, which leaves the exit code alone.
void ReportPlan(const bulletin::BulletinPlan& plan, Report* report) {
  std::string state = "a new file";
  if (plan.kind == bulletin::BulletinKind::kReplacesFile) state = "replaces the file there";
  if (plan.kind == bulletin::BulletinKind::kDevice) state = "a device, written directly";
  if (plan.kind == bulletin::BulletinKind::kFifo) state = "a FIFO, written directly";
  // These two are written in place, so the remark about a writable directory is left out for them.
  const bool direct =
      plan.kind == bulletin::BulletinKind::kDevice || plan.kind == bulletin::BulletinKind::kFifo;
  report->Add({Piped("    |03bulletin: |07"), Literal(platform::ShownPath(plan.target_path)),
               Piped(" |08(" + state + (direct ? "" : ", directory writable") + ")")});
  // What these take is known only when the run writes to them.
  if (plan.kind == bulletin::BulletinKind::kFifo) {
    report->Warning({Piped("a run writes the bulletin only if something reads the FIFO by "
                           "then, else it stops with Runtime error 152")},
                    4);
  } else if (plan.kind == bulletin::BulletinKind::kDevice) {
    report->Warning(
        {Piped("whether the device takes the bulletin (a full one does not) shows only when a "
               "run writes it")},
        4);
  }
}

// Why the plan's bulletin is not written, in words.
ReportLine PlanObstacle(const bulletin::BulletinPlan& plan, const text::ShortString& output_name) {
  // There is no host path to show, so the DOS name is explained through WhereOnHost instead.
  if (plan.target_path.empty()) {
    return {Piped("bulletin: "), Literal(WhereOnHost(output_name.view()))};
  }
  // Tested ahead of the general wording, because the message needs run_file to tell which file of
  // the run is meant.
  if (plan.obstacle == bulletin::Obstacle::kRunFile) {
    return {Piped("bulletin "), Literal(platform::ShownPath(plan.target_path)), Piped(" is "),
            Literal(plan.run_file->name.str()),
            Piped(", a file of the run; a run refuses to replace it")};
  }
  const bool directory = AboutDirectory(plan.obstacle);
  // An empty directory stands for the current one and is shown as ".".
  return {Piped(directory ? "bulletin directory " : "bulletin "),
          Literal(platform::ShownPath(!directory               ? plan.target_path
                                      : plan.directory.empty() ? std::string(".")
                                                               : plan.directory)),
          Piped(std::string(" ") + ObstacleInWords(plan.obstacle))};
}

// One pair, in the order the run takes it: the template found (on the
// disk, or written by an earlier pair), opened, the bulletin planned, the
// template read.
void ReportPair(int line_number, const bulletin::PairLine& pair, Simulation* run, Report* report) {
  report->Add({Piped("  |03line " + std::to_string(line_number) + ": |11"),
               Literal(pair.template_name.str()), Piped(" |03-> |11"),
               Literal(pair.bulletin_name.str())});
  // Counted before anything can go wrong, so the verdict's total covers skipped pairs too.
  ++run->named;
  // Taken before this pair can set a stop of its own. Pairs after a stop are still examined, so
  // one check shows their problems as well.
  const bool stopped_before = !run->stop.empty();
  if (stopped_before) report->Add({Piped("    |08(a run has stopped before this line)")});
  // Found and opened as the run does, on the disk as the earlier pairs
  // would have left it.
  if (!bbsdata::FileExists(pair.template_name)) {
    const platform::NameReach reach = platform::ReachOf(pair.template_name.view());
    std::string why = WhereOnHost(pair.template_name.view());
    // The name leads all the way to something on the host, yet FileExists turned it down, so the
    // reason is its kind and not a missing part.
    if (reach.whole) {
      why = platform::ShownPath(reach.host_path) +
            " is no ordinary file (a directory, device or dot-file)";
    }
    report->Problem(
        {Piped("template not found, this pair is skipped |08("), Literal(why), Piped(")")}, 4);
    // A skipped pair does not stop the run: run->stop is left as it was, and later pairs can still
    // count as written.
    return;
  }
  std::string opened;
  const int earlier = platform::ResolveExisting(pair.template_name.view(), &opened) == 0
                          ? run->files->WrittenBy(opened)
                          : 0;
  TemplateRead read;
  if (earlier == 0) {
    read = ReportTemplate(pair.template_name, report);
  } else {
    report->Add({Piped("    |03template: the bulletin of line " + std::to_string(earlier) +
                       ", written earlier in the run")});
  }
  const ReportLine template_named = {Piped("template "), Literal(pair.template_name.str())};
  // The three tests follow the order of the run: template opened, bulletin created, template read.
  // If the bulletin cannot be created and the template cannot be read either, the stop reported is
  // the bulletin's, so the read failure has to wait until after the plan.
  if (read.failure != 0 && read.at_open) {
    RunStopsAt(line_number, "opening the template", read.failure, template_named, run, report);
    return;
  }
  const bulletin::BulletinPlan plan =
      bulletin::PlanBulletin(pair.bulletin_name.view(), &run->run_files, /*held=*/nullptr);
  if (plan.failure != 0) {
    RunStopsAt(line_number, "creating the bulletin", plan.failure,
               PlanObstacle(plan, pair.bulletin_name), run, report);
    return;
  }
  if (read.failure != 0) {
    RunStopsAt(line_number, "reading the template", read.failure, template_named, run, report);
    return;
  }
  ReportPlan(plan, report);
  // Letter case is ignored in the first 255 bytes, the part that goes through a ShortString. The
  // rest of a longer path is added as it is, so two long paths that differ there stay apart.
  const std::string key = text::UpperCase(text::ShortString(plan.target_path)).str() +
                          (plan.target_path.size() > 255 ? plan.target_path.substr(255) : "");
  const auto [seen, first_time] = run->bulletins_seen.emplace(key, line_number);
  if (!first_time) {
    report->Warning({Piped("line " + std::to_string(seen->second) +
                           " writes the same bulletin; this later one replaces it")},
                    4);
  }
  // Past a stop nothing is written, so the pair is neither counted nor added to the planned files.
  // Otherwise a later template could be found that the run would not have made.
  if (stopped_before) return;
  ++run->written;
  // A device or FIFO stays what it is: no ordinary file a template could be.
  if (plan.kind == bulletin::BulletinKind::kNew ||
      plan.kind == bulletin::BulletinKind::kReplacesFile)
    run->files->Add(plan.directory, plan.name, line_number);
}

// Where the check stands when a failure below it (a board file, the pass,
// a lookup, a RunConfig line) stops the run there: the step under way,
// what is known so far.
struct Interruption {
  // CheckRun sets this ahead of its stages and hands its address to OpenBoardFiles. record_read()
  // depends on it too, so it must move on from kReadingSystemFile once the record has been read.
  const char* step = "";
  bool from_line2 = false;
  int run_config_line = 0;  // the RunConfig's line being read, 0 between reads
  // Past TARNOVEL.DAT's step: its record was read.
  bool record_read() const { return std::string_view(step) != kReadingSystemFile; }
  std::string Step() const {
    if (run_config_line == 0) return step;
    // Not by its name, which the report would take for colour codes.
    return "reading line " + std::to_string(run_config_line) + " of the RunConfig";
  }
};

// Lines 3 and on, read and cut as GenerateBulletins reads them.
void ReportPairs(Simulation* run, Encoding* encoding, Interruption* at, Report* report) {
  // Must come before the first PlanBulletin call, which is given these files to check each
  // bulletin against.
  bulletin::ProtectRunFiles(TheRun().ConfigName, &run->run_files);
  PlannedFiles files(platform::Files());
  // While this object lives, file lookups take the planned bulletins into account. It is declared
  // after `files`, so it is destroyed first and does not outlive what it refers to.
  const UsePlannedFiles planned(files);
  run->files = &files;
  // Counting starts at 3 because the head of the RunConfig has been read already. Ignored lines
  // take a number as well, so the numbers in the report match those in the file.
  for (int line_number = 3;; ++line_number) {
    text::ShortString line;
    // Set ahead of the read, so that a failure thrown by it is reported with this line number and
    // not under the general step.
    at->run_config_line = line_number;
    if (!bulletin::ReadRunConfigLine(*TheRun().RunConfigReader, &line)) break;
    at->run_config_line = 0;
    encoding->Look(line, false);
    const bulletin::PairLine pair = bulletin::ReadPairLine(line);
    if (pair.kind == bulletin::PairLine::Kind::kIgnored) continue;
    // A line without two names is a problem and so fails the check, but it does not add to
    // `named`: the verdict's "of the N bulletins named" leaves it out.
    if (pair.kind == bulletin::PairLine::Kind::kNoPair) {
      const bool tab = pair.text.view().find('\t') != std::string_view::npos;
      report->Problem(
          {Piped("line " + std::to_string(line_number) + ": "), Literal(pair.text.str()),
           Piped(tab ? " separates its names by a Tab, not a blank, so a run skips it"
                     : " has no bulletin name after it, so a run skips it")},
          2);
      continue;
    }
    ReportPair(line_number, pair, run, report);
  }
  if (run->named == 0) report->Add({Piped("  |03no pair lines: a run writes no bulletin")});
  // JsonFile is optional: when unset it does not equal "-" and fails the next test too, so nothing
  // is reported. Standard output needs no plan, since no file is created for it.
  if (TheRun().JsonFile == "-") {
    report->Add({Piped("  |03--json: the tables go to standard output as JSON")});
  } else if (TheRun().JsonFile) {
    report->Add({Piped("  |03--json: the tables as JSON to |11"), Literal(*TheRun().JsonFile),
                 Piped(" |08("), Literal(WhereOnHost(*TheRun().JsonFile)), Piped(")")});
    // Decided as the run decides where the JSON file goes.
    const bulletin::BulletinPlan plan =
        bulletin::PlanBulletin(*TheRun().JsonFile, &run->run_files, nullptr);
    // A failure here adds a problem, and a stop if none came earlier, but takes nothing off the
    // bulletins already counted as written.
    if (plan.failure != 0) {
      RunStopsWhere("writing the JSON file", plan.failure,
                    PlanObstacle(plan, text::ShortString(*TheRun().JsonFile)), run, report);
    }
  }
  run->files = nullptr;
}

void ReportRunConfig(Report* report) {
  report->Add({Piped("|15Check of |11"), Literal(TheRun().ConfigName.str()), Piped(" |08("),
               Literal(WhereOnHost(TheRun().ConfigName.view())), Piped(")")});
}

// What the pass read of CONFRENC.DAT, and nothing more.
Conferences ConferencesOfPass() {
  // The second member stays null unless a record was read; the record of the run is dereferenced
  // in that case alone.
  Conferences conferences{acs::ConferencesReadSoFar(), nullptr};
  if (conferences.read == acs::ConferencesRead::kRecord) {
    conferences.entry = [](char letter) {
      return bbsdata::EntryAcs(*acs::ConferenceRecordOfRun(), static_cast<std::uint8_t>(letter));
    };
  }
  return conferences;
}

// The verdict: exit 0 exactly when a run would end 0 having written every
// bulletin a pair line names. run is null when a run stops before the pairs.
void ShowVerdict(const Simulation* run, Report* report, const std::string& stop_before = "") {
  // The order of the cases matters. When --strict keeps the last bulletins, ReportRanking has
  // already added a problem, so that case must come before the problem count; otherwise the
  // verdict would speak of 0 of the 0 bulletins named.
  std::string verdict;
  const int named = run == nullptr ? 0 : run->named;
  if (run == nullptr) {
    verdict = "|12a run stops before it writes any bulletin";
  } else if (run->keeps_last_bulletins) {
    verdict = "|12a run writes no bulletin: it ranks nobody, and --strict keeps the last ones";
  } else if (report->problems() == 0) {
    verdict = named == 1 ? std::string("|10a run writes the 1 bulletin named")
                         : "|10a run writes all " + std::to_string(named) + " bulletins named";
  } else {
    // A PipeCode takes exactly two digits, so "|12" followed by a count of 3 is colour 12 and then
    // the text "3".
    verdict = "|12" + std::to_string(report->problems()) +
              (report->problems() == 1 ? " problem" : " problems") + ": a run writes " +
              std::to_string(run->written) + " of the " + std::to_string(named) +
              " bulletins named";
  }
  report->Add({});
  report->Add({Piped("|15Result: " + verdict + "|08 (" + std::to_string(report->warnings()) +
                     (report->warnings() == 1 ? " warning)" : " warnings)"))});
  if (run != nullptr && !run->stop.empty()) report->Add({Piped("  |12" + run->stop)});
  // Given by ReportInterruption. When TARNOVEL.DAT is missing it stays empty, because the board
  // section has already told the reason.
  if (!stop_before.empty()) report->Add({Piped("  |12" + stop_before)});
  report->Show();
}

// Ends the check with its code, unless the report could not be written
// (standard output on a full disk): a report that is not there is no
// answer, and says so as a failed write.
[[noreturn]] void EndCheck(int code) {
  // Off a terminal the report is among the closing lines: written here.
  failure::CloseOutput();
  // Asked after CloseOutput, or an error in the output written there would go unnoticed. The
  // failure number then takes the place of the check's own code, and the message goes to standard
  // error because standard output is what failed.
  if (const int error = platform::Proc().StdoutError()) {
    platform::Proc().WriteStderr(std::string("tnbul: the report could not be written: ") +
                                 std::strerror(error) + "\n");
    code = platform::FailureNumberFromErrno(error, platform::FileOperation::kWrite);
  }
  failure::EndRun(code);
}

// The report of a check that a failure stopped: the sections known by
// then, and where a run stops.
[[noreturn]] void ReportInterruption(const Interruption& interruption, std::uint8_t number) {
  // A fresh report, not the one CheckRun had begun, so sections added before the failure do not
  // appear twice.
  Report report;
  ReportRunConfig(&report);
  ReportCondition(TheRun().InclusionAcs, ConferencesOfPass(), &report);
  // TARNOVEL.DAT is known to be there: CheckRun ends the check on a missing one before it enters
  // the block whose failures lead here.
  ReportBoardFiles(interruption.from_line2, true, interruption.record_read(), &report);
  const std::string step = interruption.Step();
  report.Problem({Piped("a run stops " + step + ": " + RunStops(number))}, 2);
  ShowVerdict(nullptr, &report,
              "a run stops " + step + ", with " + failure::RuntimeErrorText(number));
  EndCheck(kCheckFoundProblems);
}

}  // namespace

// Takes the check from the command line to the verdict and ends it through EndCheck. The command
// line and the head of the RunConfig come first, because the rest relies on the condition, the
// names and the open reader in TheRun().
void CheckRun(int argc, const char* const* argv) {
  CheckCommandLine(argc, argv);
  const bool from_line2 = ReadRunConfigHead();
  Report report;
  const bool found = bbsdata::FileExists(bbsdata::SystemFileName());
  // With no TARNOVEL.DAT there are no users to rank and no conferences to look up, so the report
  // gets an empty Conferences and ends at the board files, without looking at any pair line.
  if (!found) {
    console::ClearScreen();
    ReportRunConfig(&report);
    ReportCondition(TheRun().InclusionAcs, Conferences{}, &report);
    ReportBoardFiles(from_line2, false, false, &report);
    ShowVerdict(nullptr, &report);
    EndCheck(kCheckFoundProblems);
  }
  // Declared outside the try block, so that the handler can still tell which step was under way.
  Interruption at{kReadingSystemFile, from_line2};
  Simulation run;
  Encoding encoding;
  try {
    OpenBoardFiles(from_line2, &at.step);
    at.step = "in the statistics pass";
    // The rank tables are shared state, so they are emptied before the pass fills them.
    stats::ClearRankTables();
    const stats::PassCounts counts = stats::BuildStatistics(TheRun().InclusionAcs);
    console::WritePiped("\r\n\r\n");
    ReportRunConfig(&report);
    ReportCondition(TheRun().InclusionAcs, ConferencesOfPass(), &report);
    ReportBoardFiles(from_line2, true, true, &report);
    at.step = "reading the users ranked first";
    ReportRanking(counts, &report);
    at.step = "looking up the files of the run";
    encoding.Look(TheRun().InclusionAcs, true);
    run.keeps_last_bulletins = StrictKeepsLastBulletins(counts);
    report.Heading("Bulletins |08(RunConfig line 3 on)");
    if (run.keeps_last_bulletins) {
      report.Add({Piped("  |03a run reads no pair line: it keeps every bulletin as it is")});
    } else {
      ReportPairs(&run, &encoding, &at, &report);
    }
  } catch (const failure::RunStop& stop) {
    // A keyboard break, or the end of the check itself, goes on up.
    if (!stop.failed) throw;
    // `at` still holds the step set last before the throw, which is the one that failed.
    ReportInterruption(at, static_cast<std::uint8_t>(stop.code));
  }
  // Left until the pairs are done, because the reader counts line ends as it reads. When --strict
  // keeps the last bulletins, the pair lines are not read and so do not count here.
  report.Add({Piped("  |03RunConfig: " + LineEndsInWords(TheRun().RunConfigReader->line_ends()))});
  encoding.Warn(platform::ShownPath(platform::ReachOf(TheRun().ConfigName.view()).host_path),
                &report, 4);
  // Comes after the last use of the RunConfig's reader, whose line ends are reported just above.
  CloseRunFiles();
  ShowVerdict(&run, &report);
  // Warnings alone leave the code at 0; a single problem is enough to change it.
  EndCheck(report.problems() == 0 ? 0 : kCheckFoundProblems);
}

}  // namespace driver
