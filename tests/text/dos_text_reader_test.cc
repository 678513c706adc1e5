/*
 * Checks how DOS text is read line by line: what ends a line, what ends the text, where a long
 * line is cut, and which failure number a failing call gives. Most cases put bytes on the fake
 * disk with ReadFileLines and read them back through ReadLines, which asks AtEnd after each line.
 * The other tests drive a DosTextReader themselves, to look at line end counts, texts larger than
 * one buffer, and failures set on the fake disk. The fixture is made anew for each test, so files
 * and pending failures do not carry over.
 */
#include "text/dos_text_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_host.h"
#include "platform/failure_numbers.h"

namespace text {
namespace {

using Op = fakes::FakeFileSystem::Op;

class DosTextReaderTest : public ::testing::Test {
 protected:
  // Reads count lines from the file, each followed by "|" when AtEnd says
  // the text is over after it.
  std::vector<std::string> ReadLines(DosTextReader* reader, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
      // A new string for each pass keeps an earlier line from being taken for this one.
      ShortString line;
      // EXPECT is used because the ASSERT macros return without a value, which a function that
      // returns one does not allow.
      EXPECT_EQ(reader->ReadLine(&line), 0);
      bool at_end = false;
      EXPECT_EQ(reader->AtEnd(&at_end), 0);
      // Thus "two|" is a line with nothing after it, and a bare "|" is an empty line read at or
      // past the end.
      lines.push_back(line.str() + (at_end ? "|" : ""));
    }
    return lines;
  }

  // Puts the bytes on the disk and reads exactly count lines. The count may go beyond the text: a
  // read past its end must still give 0 and an empty line. Each case uses the same file name, so
  // AddFile has to replace the bytes of the case before.
  std::vector<std::string> ReadFileLines(const std::string& bytes, int count) {
    host.files.AddFile("/bbs/TEXT.TXT", bytes);
    auto reader = std::make_unique<DosTextReader>();
    EXPECT_EQ(reader->Open("\\BBS\\TEXT.TXT"), 0);
    std::vector<std::string> lines = ReadLines(reader.get(), count);
    EXPECT_EQ(reader->Close(), 0);
    // Checked after each case, so a handle that Close left open is reported with the case that
    // lost it.
    EXPECT_EQ(host.files.OpenHandles(), 0);
    return lines;
  }

  // The reader is not handed this host, yet opens files from it, so the host has to exist before a
  // test opens anything.
  fakes::FakeHost host;
};

// CR, LF and CR LF each end one line, but LF CR ends two: "a\n\rb" gives "a", an empty line and
// "b". 1Ah ends the text wherever it stands, even between a CR and its LF.
TEST_F(DosTextReaderTest, LineRules) {
  const std::string a255(255, 'a');
  // The cut falls exactly between the a's and the b's, so a single b in a result shows a wrong
  // length.
  const std::string a300 = a255 + std::string(45, 'b');
  // Literals are split after \x1A where a letter such as c follows, because the escape would take
  // that letter as another hex digit.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // "|" marks AtEnd after the line
  } cases[] = {
      {"CR", "one\rtwo\r", {"one", "two|", "|"}},
      {"CRLF", "one\r\ntwo\r\n", {"one", "two|", "|"}},
      {"LF alone", "one\ntwo\n", {"one", "two|", "|"}},
      {"mixed ends", "a\nb\r\nc\rd", {"a", "b", "c", "d|", "|"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b|"}},
      {"LF LF gives an empty line", "a\n\nb", {"a", "", "b|"}},
      {"CR CR gives an empty line", "a\r\rb", {"a", "", "b|"}},
      {"CR LF LF", "a\r\n\nb", {"a", "", "b|"}},
      {"1Ah ends the text",
       "ab\x1A"
       "cd\r\nef\r\n",
       {"ab|", "|", "|"}},
      {"1Ah after a line end",
       "ab\r\n\x1A"
       "cd",
       {"ab|", "|"}},
      {"1Ah after CR hides the LF", "ab\r\x1A\n", {"ab|", "|"}},
      {"long line is cut and skipped", a300 + "\r\nnext\r\n", {a255, "next|", "|"}},
      {"long LF line is cut and skipped", a300 + "\nnext\n", {a255, "next|", "|"}},
      {"1Ah after LF", "ab\n\x1A\ncd", {"ab|", "|"}},
      {"1Ah in the skipped rest", a300 + "\x1A\r\nnext", {a255 + "|", "|"}},
      {"long last line without end", "x\r\n" + a300, {"x", a255 + "|", "|"}},
      {"line end right after 256", a255 + "b\rc", {a255, "c|"}},
      {"255 exactly", a255 + "\r\nnext", {a255, "next|"}},
      {"last line without end", "one\r\nlast", {"one", "last|", "|"}},
      {"empty file", "", {"|", "|"}},
      {"only CRLF", "\r\n", {"|", "|"}},
      {"LF file with an unended last line", "l1\nl2\n" + a255, {"l1", "l2", a255 + "|", "|"}},
      {"NUL and high bytes are characters",
       std::string("a\0\xFE", 3) + "\r\n",
       {std::string("a\0\xFE", 3) + "|"}},
  };
  // The length of the expected list sets how many lines are read, so a last "|" entry asks for one
  // read past the end.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFileLines(c.bytes, static_cast<int>(c.lines.size())), c.lines) << c.what;
  }
}

// A line is taken several bytes at a time: every kind of byte below 32,
// at every place in and around a word of eight, ends the line or is kept
// as a character as the rules say.
TEST_F(DosTextReaderTest, ControlBytesAnywhereInALine) {
  enum class Kind { kEndsLine, kEndsText, kCharacter };
  // 1Bh is the neighbour of 1Ah and 1Fh the last byte below 32, so a range test that is off by one
  // shows here.
  const struct {
    char byte;
    Kind kind;
  } stops[] = {
      {'\r', Kind::kEndsLine},  {'\n', Kind::kEndsLine},    {'\x1A', Kind::kEndsText},
      {'\t', Kind::kCharacter}, {'\x1B', Kind::kCharacter}, {'\x1F', Kind::kCharacter},
  };
  for (const auto& stop : stops) {
    // Twenty places cover two whole words of eight and half of a third; at 0 the stop byte comes
    // first and the part before it is empty.
    for (std::size_t at = 0; at < 20; ++at) {
      // Bytes from 32 up on either side, the highest among them.
      const std::string before = std::string(at, ' ').replace(0, at / 2, at / 2, '\xFF');
      // The part after the stop byte varies from 4 to 12 bytes. With at = 10, before is five FFh
      // and five spaces, and after ends in one 7Fh.
      const std::string after = "x \x80~" + std::string(at % 9, '\x7F');
      std::vector<std::string> lines;  // "|" marks AtEnd after the line
      switch (stop.kind) {
        case Kind::kEndsLine:
          lines = {before, after + "|"};
          break;
        case Kind::kEndsText:
          lines = {before + "|"};
          break;
        case Kind::kCharacter:
          lines = {before + stop.byte + after + "|"};
          break;
      }
      EXPECT_EQ(ReadFileLines(before + stop.byte + after, static_cast<int>(lines.size())), lines)
          << static_cast<int>(stop.byte) << " at " << at;
    }
  }
}

// A CR LF pair counts once, as crlf only: "a\n\r\n" gives one lf and one crlf. Line ends behind a
// 1Ah are not counted.
TEST_F(DosTextReaderTest, CountsEachKindOfLineEnd) {
  struct Case {
    std::string bytes;
    std::uint32_t crlf, cr, lf;
  } cases[] = {
      {"a\r\nb\r\n", 2, 0, 0},    {"a\rb\rc", 0, 2, 0}, {"a\nb\n\n", 0, 0, 3},
      {"a\r\nb\rc\nd", 1, 1, 1},  {"a\n\r\n", 1, 0, 1}, {"no end", 0, 0, 0},
      {"a\r\n\x1A\n\n", 1, 0, 0},
  };
  host.files.AddFile("/bbs/X.TXT", "x");
  for (const Case& c : cases) {
    host.files.AddFile("/bbs/TEXT.TXT", c.bytes);
    DosTextReader reader;
    ASSERT_EQ(reader.Open("\\BBS\\TEXT.TXT"), 0);
    // Reads to the end so that all line ends are passed before the counts are compared. ASSERT
    // matters here: with EXPECT, an AtEnd that kept failing would leave at_end false and the loop
    // would not stop.
    for (;;) {
      bool at_end = false;
      ASSERT_EQ(reader.AtEnd(&at_end), 0);
      if (at_end) break;
      ShortString line;
      ASSERT_EQ(reader.ReadLine(&line), 0);
    }
    EXPECT_EQ(reader.line_ends().crlf, c.crlf) << c.bytes;
    EXPECT_EQ(reader.line_ends().cr, c.cr) << c.bytes;
    EXPECT_EQ(reader.line_ends().lf, c.lf) << c.bytes;
    // A new text starts the counts afresh.
    ASSERT_EQ(reader.Open("\\BBS\\X.TXT"), 0);
    EXPECT_EQ(reader.line_ends().crlf + reader.line_ends().cr + reader.line_ends().lf, 0u);
  }
}

// One reader opens three texts with no Close between them, so Open must also work on a reader that
// is already open.
TEST_F(DosTextReaderTest, AtEndBeforeAnyRead) {
  host.files.AddFile("/bbs/X.TXT", "x");
  host.files.AddFile("/bbs/EOT.TXT",
                     "\x1A"
                     "x");
  host.files.AddFile("/bbs/EMPTY.TXT", "");
  DosTextReader reader;
  // Starts as the opposite of the first answer expected, so an AtEnd that stored nothing would be
  // noticed.
  bool at_end = true;
  ASSERT_EQ(reader.Open("\\BBS\\X.TXT"), 0);
  ASSERT_EQ(reader.AtEnd(&at_end), 0);
  EXPECT_FALSE(at_end);
  ASSERT_EQ(reader.Open("\\BBS\\EOT.TXT"), 0);
  ASSERT_EQ(reader.AtEnd(&at_end), 0);
  EXPECT_TRUE(at_end);
  ASSERT_EQ(reader.Open("\\BBS\\EMPTY.TXT"), 0);
  ASSERT_EQ(reader.AtEnd(&at_end), 0);
  EXPECT_TRUE(at_end);
}

// A CR has to be remembered over the refill. If it were forgotten, the LF would count as a second
// end and put an empty line before "B".
TEST_F(DosTextReaderTest, LineEndSplitAcrossTheReadBuffer) {
  // 64 KiB of one line, so that the CR is the last byte of the first
  // buffer and its LF the first byte of the next.
  std::string bytes = std::string(64 * 1024 - 1, 'a') +
                      "\r\nB\r\n\x1A"
                      "C";
  EXPECT_EQ(ReadFileLines(bytes, 3), (std::vector<std::string>{std::string(255, 'a'), "B|", "|"}));
  // Fewer than two reads would mean that the pair was not split between buffers and the case
  // tested nothing.
  EXPECT_GE(host.files.Calls(Op::kRead), 2);
}

TEST_F(DosTextReaderTest, SkipsTheRestOfALineOverSeveralBuffers) {
  // 307,200 bytes are more than four buffers of 64 KiB, so the skipping has to go on through
  // several refills.
  const std::string long_line = std::string(300 * 1024, 'a');
  const std::string a255(255, 'a');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", long_line + "\r\nnext\r\n", {a255, "next|"}},
      {"LF", long_line + "\nnext", {a255, "next|"}},
      {"1Ah", long_line + "\x1A\r\nnext", {a255 + "|", "|"}},
      {"end of file", long_line, {a255 + "|", "|"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFileLines(c.bytes, static_cast<int>(c.lines.size())), c.lines) << c.what;
  }
}

TEST_F(DosTextReaderTest, ManyLinesOverSeveralBuffers) {
  std::string bytes;
  // Lines of 8 to 12 bytes, 228,890 bytes in all, so three edges of 64 KiB buffers fall among
  // them.
  for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  host.files.AddFile("/bbs/BIG.TXT", bytes);
  auto reader = std::make_unique<DosTextReader>();
  ASSERT_EQ(reader->Open("\\BBS\\BIG.TXT"), 0);
  for (int i = 0; i < 20000; ++i) {
    ShortString line;
    ASSERT_EQ(reader->ReadLine(&line), 0);
    ASSERT_EQ(line.str(), "line " + std::to_string(i));
  }
  bool at_end = false;
  ASSERT_EQ(reader->AtEnd(&at_end), 0);
  EXPECT_TRUE(at_end);
  EXPECT_EQ(reader->Close(), 0);
}

// A name without a directory is looked up in the current one, which on the fake host is
// /home/sysop.
TEST_F(DosTextReaderTest, OpenFindsTheNameWithoutRegardToCase) {
  host.files.AddFile("/home/sysop/run.cfg", "s10\r\n");
  DosTextReader reader;
  ASSERT_EQ(reader.Open("RUN.CFG"), 0);
  EXPECT_TRUE(reader.IsOpen());
  ShortString line;
  ASSERT_EQ(reader.ReadLine(&line), 0);
  EXPECT_EQ(line.str(), "s10");
  EXPECT_EQ(reader.Close(), 0);
  EXPECT_FALSE(reader.IsOpen());
}

TEST_F(DosTextReaderTest, FailuresGiveFailureNumbers) {
  host.files.AddFile("/bbs/T.TXT", "one\r\ntwo\r\n");
  auto reader = std::make_unique<DosTextReader>();
  EXPECT_EQ(reader->Open("\\BBS\\NONE.TXT"), platform::kFileNotFound);
  EXPECT_EQ(reader->Open("\\NONE\\T.TXT"), platform::kPathNotFound);
  EXPECT_FALSE(reader->IsOpen());

  // The count starts at this call and the failure happens once, so the same Open succeeds right
  // after it.
  host.files.FailNth(Op::kOpenRead, 1, EACCES);
  EXPECT_EQ(reader->Open("\\BBS\\T.TXT"), platform::kAccessDenied);

  ASSERT_EQ(reader->Open("\\BBS\\T.TXT"), 0);
  // Set after Open and still met by ReadLine: the first bytes are fetched only when a line is
  // asked for.
  host.files.FailNth(Op::kRead, 1, EIO);
  ShortString line;
  EXPECT_EQ(reader->ReadLine(&line), 161);
  bool at_end = false;
  host.files.FailNth(Op::kRead, 1, EIO);
  EXPECT_EQ(reader->AtEnd(&at_end), 161);
  // The failed reads took nothing: the text is still all there.
  ASSERT_EQ(reader->ReadLine(&line), 0);
  EXPECT_EQ(line.str(), "one");

  // A failing Close still gives up the handle and leaves the reader closed, so there is nothing
  // for the caller to close again.
  host.files.FailNth(Op::kClose, 1, EIO);
  EXPECT_EQ(reader->Close(), 162);
  EXPECT_FALSE(reader->IsOpen());
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

TEST_F(DosTextReaderTest, UseWhenNotOpenIsAFailure) {
  DosTextReader reader;
  // Filled beforehand to show that a failing ReadLine empties the string, so a caller does not go
  // on with old text.
  ShortString line = "left over";
  EXPECT_EQ(reader.ReadLine(&line), platform::kFileNotOpen);
  EXPECT_EQ(line.str(), "");
  EXPECT_EQ(reader.Close(), platform::kFileNotOpen);
}

}  // namespace
}  // namespace text
