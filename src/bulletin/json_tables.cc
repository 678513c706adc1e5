/*
 * Builds the rank tables into one JSON string in memory and then writes that string to disk with
 * the same prepare, write and commit steps as a bulletin. TablesJson lays down the head fields and
 * the period, then has AppendTable add each table. Board text is first turned into UTF-8 and then
 * quoted and escaped, while text that is already UTF-8 goes straight to the escaping. The tables,
 * the baseline and the current user are state shared with the rest of the run, so the ranking must
 * be finished before the document is built.
 */
#include "bulletin/json_tables.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bbsdata/baseline.h"
#include "bbsdata/fields.h"
#include "bbsdata/userfile.h"
#include "bulletin/bulletin_file.h"
#include "bulletin/expand.h"
#include "bulletin/generate.h"
#include "console/cp437.h"
#include "console/pipe_writer.h"
#include "failure/failure.h"
#include "stats/rank.h"
#include "text/text.h"

namespace bulletin {

namespace {

constexpr failure::Site kCreateJson{failure::Subsystem::kBulletins, 9};
constexpr failure::Site kWriteJson{failure::Subsystem::kBulletins, 10};
constexpr failure::Site kCommitJson{failure::Subsystem::kBulletins, 11};

// A JSON string of bytes that are already UTF-8 (or ASCII).
void AppendString(std::string_view utf8, std::string* out) {
  out->push_back('"');
  for (const char c : utf8) {
    // Taken as unsigned because char may be signed: a UTF-8 byte such as 0xC3 would otherwise be
    // negative, pass the test for below 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (byte < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      *out += "\\u00";
      out->push_back(kHex[byte >> 4]);
      out->push_back(kHex[byte & 15]);
    } else {
      out->push_back(c);
    }
  }
  out->push_back('"');
}

// A JSON string of code page 437 text: every byte its glyph, as the
// board's callers see it.
void AppendCp437String(const text::ShortString& s, std::string* out) {
  std::string utf8;
  for (std::size_t i = 0; i < s.size(); ++i) console::AppendGlyph(s[i], &utf8);
  AppendString(utf8, out);
}

void AppendTable(int t, std::string* out) {
  const stats::RankTable& table = stats::Tables().RankTables[t];
  const bool ratio = stats::IsRatioTable(t);
  *out += "    {\"letter\": \"";
  out->push_back(stats::kTableLetters[t]);
  *out += "\", \"ranks\": ";
  AppendString(stats::kTableRanks[t], out);
  *out += ", \"ratio\": ";
  *out += ratio ? "true" : "false";
  *out += ", \"places\": [";
  // Stays true until an entry is written, so it picks the separator before each entry and, for a
  // table with no entries, closes the array on the same line.
  bool first = true;
  for (int place = 1; place <= stats::kPlaces; ++place) {
    const stats::RankEntry& entry = table.slots[place];
    // The places after it keep their own number: with only slots 1 and 3 taken, the array has two
    // objects, with place 1 and place 3.
    if (entry.user == 0) continue;  // an empty place is left out
    // Makes this user the board's CurrentUser, from which both names below are read, so it has to
    // come before them.
    bbsdata::LoadUserByNumber(entry.user);
    *out += first ? "\n" : ",\n";
    first = false;
    *out += "      {\"place\": " + std::to_string(place) +
            ", \"user\": " + std::to_string(entry.user) + ", \"name\": ";
    // As the bulletins' N and M fields show them.
    AppendCp437String(text::NameCase(bbsdata::Name(bbsdata::Board().CurrentUser)), out);
    *out += ", \"real_name\": ";
    AppendCp437String(text::NameCase(bbsdata::SecondName(bbsdata::Board().CurrentUser)), out);
    *out += ", \"value\": " + std::to_string(entry.value);
    // The integer "value" is written for both kinds of table; a ratio table adds its shown form
    // twice, bare as a number and quoted as text.
    if (ratio) {
      // The ratio text is a JSON number as it stands ("12.34", "-0.05").
      const text::ShortString shown = RatioText(entry.value);
      *out += ", \"number\": " + shown.str() + ", \"text\": ";
      AppendString(shown.view(), out);
    }
    *out += "}";
  }
  *out += first ? "]}" : "\n    ]}";
}

}  // namespace

std::string TablesJson(const JsonHead& head) {
  std::string out = "{\n  \"format\": 1,\n  \"made\": ";
  AppendString(head.made, &out);
  out += ",\n  \"inclusion\": ";
  AppendCp437String(head.inclusion, &out);
  out += ",\n  \"users\": {\"read\": " + std::to_string(head.counts.records) +
         ", \"ranked\": " + std::to_string(head.counts.ranked) +
         ", \"excluded\": " + std::to_string(head.counts.excluded) + "},\n  \"period\": ";
  if (bbsdata::BaselineActive()) {
    out += "{\"since\": ";
    AppendCp437String(bbsdata::BaselineName(), &out);
    out += ", \"baseline_records\": " + std::to_string(bbsdata::BaselineRecordCount()) +
           ", \"baseline_changed\": ";
    AppendString(bbsdata::BaselineTime(), &out);
    out += "}";
  } else {
    out += "null";
  }
  out += ",\n  \"tables\": [\n";
  for (int t = 0; t < stats::kTableCount; ++t) {
    AppendTable(t, &out);
    // JSON allows no comma after the last element, so the last table gets only the line break.
    out += t + 1 < stats::kTableCount ? ",\n" : "\n";
  }
  out += "  ]\n}\n";
  return out;
}

void WriteJsonFile(const text::ShortString& dos_name, const std::string& document,
                   const text::ShortString& config_name) {
  ProtectedFiles run_files;
  ProtectRunFiles(config_name, &run_files);
  // Declared after run_files, so it is destroyed first and the list outlives the pending file that
  // was prepared with it.
  PendingBulletin pending;
  BulletinFile& file = pending.file();
  const std::string origin = failure::CommandLineOrigin("--json FILE");
  PrepareOrStop(file, dos_name, &run_files, kCreateJson, origin);
  // Checked before the commit, so a document that could not be written in full never takes the
  // place of the file already there.
  failure::CheckFailure(file.Write(document), kWriteJson, dos_name.view(), origin);
  CommitOrStop(file, dos_name, kCommitJson, origin);
  console::WritePiped(CreatedLine(dos_name));
}

}  // namespace bulletin
