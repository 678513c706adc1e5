// Adapter detection and the help screen's way into video memory.
#include "console/video_adapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_video_bios.h"
#include "fakes/fake_host.h"
#include "fakes/fake_video_bios.h"

namespace console {
namespace {

using Kind = fakes::FakeVideoBios::EventKind;

class VideoAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { StartConsole(); }

  // Takes a copy, so the adapters in a case table stay unused, and puts it in the fixture's
  // member. The host only holds a pointer to that member, so the events can be read here after the
  // calls.
  void Use(fakes::FakeVideoBios bios) {
    video = std::move(bios);
    platform::CurrentHost().video = &video;
  }
  // Gives the probes as digits in the order they were made and leaves out all other events.
  std::string Probes() const {
    std::string s;
    for (const auto& e : video.events) {
      if (e.kind == Kind::kProbe) s.push_back(e.probe);
    }
    return s;
  }
  // n cells with distinct characters and attributes.
  static std::vector<std::uint8_t> Cells(std::size_t n) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < n; ++i) {
      // Characters repeat after 26 cells and attributes after 128, so a pair first recurs after
      // 1664 cells. Within the 1360 cells of an image, a misplaced cell therefore always differs
      // from the right one.
      bytes.push_back(static_cast<std::uint8_t>('A' + i % 26));
      bytes.push_back(static_cast<std::uint8_t>(i % 128));
    }
    return bytes;
  }

  fakes::FakeHost host;
  fakes::FakeVideoBios video;
};

TEST_F(VideoAdapterTest, DetectsSegmentAndSnowCheckForEachAdapter) {
  struct Case {
    const char* name;
    fakes::FakeVideoBios bios;
    std::uint16_t segment;
    bool snow_check;
    const char* probes;
  };
  // Detection stops at the first probe that settles the matter: mode 7 needs none and VGA one. EGA
  // and CGA both go through all three, and only the answer to the third tells them apart.
  const Case cases[] = {
      {"mode 7", fakes::FakeVideoBios::Monochrome(), 0xB000, false, ""},
      {"VGA", fakes::FakeVideoBios::Vga(), 0xB800, false, "1"},
      {"EGA", fakes::FakeVideoBios::Ega(), 0xB800, false, "123"},
      {"CGA", fakes::FakeVideoBios::Cga(), 0xB800, true, "123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.bios);
    SnowCheck = !c.snow_check;  // detection must set it either way
    DetectAdapter();
    EXPECT_EQ(VideoSegment, c.segment);
    EXPECT_EQ(SnowCheck, c.snow_check);
    EXPECT_EQ(Probes(), c.probes);
  }
}

TEST_F(VideoAdapterTest, SecondProbeAloneMeansVga) {
  fakes::FakeVideoBios bios = fakes::FakeVideoBios::Cga();
  // Everything else answers as a CGA, so the second probe alone decides, and the third must not be
  // made.
  bios.video_addressing_al = 0x12;
  Use(bios);
  EXPECT_TRUE(IsEgaOrVga());
  EXPECT_EQ(Probes(), "12");
}

TEST_F(VideoAdapterTest, WithoutSnowCheckTheImageIsCopiedAtOnceAndNothingMore) {
  for (auto bios : {fakes::FakeVideoBios::Monochrome(), fakes::FakeVideoBios::Vga()}) {
    Use(bios);
    // Must come before the copy, which depends on the VideoSegment and SnowCheck set here. The
    // events are then cleared so that the probes do not count among the writes.
    DetectAdapter();
    video.events.clear();
    const std::vector<std::uint8_t> cells = Cells(1360);
    // A cell is two bytes, character then attribute, so 1360 cells make 2720 bytes: 17 rows of 80.
    ShowScreenImage(cells.data(), 2720);
    const auto writes = video.CellWrites();
    ASSERT_EQ(writes.size(), 1360u);
    EXPECT_EQ(writes.size(), video.events.size());  // no waiting, no masking
    for (std::size_t i = 0; i < writes.size(); ++i) {
      ASSERT_EQ(writes[i].segment, VideoSegment);
      ASSERT_EQ(writes[i].offset, 2 * i);
      ASSERT_EQ(writes[i].character, cells[2 * i]);
      ASSERT_EQ(writes[i].attribute, cells[2 * i + 1]);
    }
  }
}

TEST_F(VideoAdapterTest, ShowScreenImageWritesWholeCellsOfOneScreenAtMost) {
  Use(fakes::FakeVideoBios::Vga());
  DetectAdapter();
  const std::vector<std::uint8_t> cells = Cells(2001);
  // Five bytes hold two whole cells; the odd byte is dropped and not written as half a cell.
  ShowScreenImage(cells.data(), 5);
  EXPECT_EQ(video.CellWrites().size(), 2u);
  video.events.clear();
  // 4002 bytes are 2001 cells, one more than the 80 * 25 = 2000 of a screen, so the last is left
  // out.
  ShowScreenImage(cells.data(), 4002);
  EXPECT_EQ(video.CellWrites().size(), 2000u);
}

TEST_F(VideoAdapterTest, SnowCheckStagesTheImageAndWritesEveryCellInsideARetrace) {
  Use(fakes::FakeVideoBios::Cga());
  DetectAdapter();
  ASSERT_TRUE(SnowCheck);
  SetForeground(0x0E);  // what a clear screen before the image would use
  video.events.clear();
  const std::vector<std::uint8_t> cells = Cells(1360);
  ShowScreenImage(cells.data(), 2720);

  EXPECT_EQ(std::memcmp(StagingBuffer, cells.data(), 2720), 0);
  const auto writes = video.CellWrites();
  // The copy sends the whole screen from the staging buffer, not just the 1360 cells of the image.
  ASSERT_EQ(writes.size(), 2000u);
  for (std::size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(writes[i].segment, 0xB800);
    ASSERT_EQ(writes[i].offset, 2 * i);
    ASSERT_TRUE(writes[i].masked);
    ASSERT_TRUE(writes[i].in_retrace);
    // Cells 1360 to 1999 lie past the image and come out as blanks in the current attribute, here
    // 0x0E.
    if (i < 1360) {
      ASSERT_EQ(writes[i].character, cells[2 * i]);
      ASSERT_EQ(writes[i].attribute, cells[2 * i + 1]);
    } else {
      ASSERT_EQ(writes[i].character, ' ');
      ASSERT_EQ(writes[i].attribute, 0x0E);
    }
  }
}

TEST_F(VideoAdapterTest, RetraceCopyWaitsForDisplayThenRetraceWithInterruptsMasked) {
  Use(fakes::FakeVideoBios::Cga());
  // The pattern repeats for as long as the status is read, one digit for each read of bit 0.
  video.status_pattern = "1100";  // starts inside a retrace
  std::vector<std::uint8_t> buffer = Cells(2000);
  RetraceCopy(buffer.data());
  // Per cell: reads until bit 0 is clear, mask, reads until it is set,
  // write, unmask. The first cell, starting in a retrace, waits it out.
  std::string trace;
  // Three cells are enough to show the cycle: 8 events for the first, which needs one read more,
  // and 7 for each of the next two, 22 in all.
  for (std::size_t i = 0; i < video.events.size() && trace.size() < 22; ++i) {
    const auto& e = video.events[i];
    switch (e.kind) {
      case Kind::kStatusRead:
        trace.push_back(e.status ? '1' : '0');
        break;
      case Kind::kMask:
        trace.push_back('M');
        break;
      case Kind::kUnmask:
        trace.push_back('U');
        break;
      case Kind::kWriteCell:
        trace.push_back('W');
        break;
      case Kind::kProbe:
        trace.push_back('P');
        break;
    }
  }
  EXPECT_EQ(trace, "110M01WU10M01WU10M01WU");
  // The last cell must end with an unmask too, or interrupts would stay off after the copy.
  EXPECT_FALSE(video.masked);
  EXPECT_EQ(video.CellWrites().size(), 2000u);
}

TEST_F(VideoAdapterTest, RetraceCopyInMode7WritesToB000WithoutWaiting) {
  Use(fakes::FakeVideoBios::Monochrome());
  std::vector<std::uint8_t> buffer = Cells(2000);
  // No DetectAdapter call comes first: the copy finds out for itself that it is in mode 7.
  RetraceCopy(buffer.data());
  const auto writes = video.CellWrites();
  ASSERT_EQ(writes.size(), 2000u);
  // Equal counts mean that every event is a write, with no status reads and no masking.
  EXPECT_EQ(writes.size(), video.events.size());
  EXPECT_EQ(writes.front().segment, 0xB000);
  // The last of 2000 cells lies at 2 * 1999 = 3998.
  EXPECT_EQ(writes.back().offset, 3998);
}

TEST_F(VideoAdapterTest, LinuxAdapterIsAVgaWhoseMemoryIsTheScreenModel) {
  ScreenVideoBios bios;
  // Replaces the recording fake by the adapter that writes into the screen model, so results are
  // read from TheScreen and not from events.
  platform::CurrentHost().video = &bios;
  DetectAdapter();
  EXPECT_EQ(GetVideoMode(), 3);
  EXPECT_EQ(VideoSegment, 0xB800);
  EXPECT_FALSE(SnowCheck);
  const std::uint8_t cells[] = {'H', 0x1F, 'i', 0x4E};
  // A column other than 1 makes any movement of the cursor visible.
  TheScreen().cursor_column = 7;
  ShowScreenImage(cells, sizeof cells);
  EXPECT_EQ(TheScreen().At(1, 1), (Cell{'H', 0x1F}));
  EXPECT_EQ(TheScreen().At(2, 1), (Cell{'i', 0x4E}));
  EXPECT_EQ(TheScreen().cursor_column, 7);  // video memory leaves the cursor
  bios.WriteCell(0xB000, 0, 'x', 0x07);     // no memory there in mode 3
  EXPECT_EQ(TheScreen().At(1, 1), (Cell{'H', 0x1F}));
  // Its display status toggles, so a timed copy cannot stall.
  const std::uint8_t a = bios.ReadDisplayStatus() & 1;
  EXPECT_NE(bios.ReadDisplayStatus() & 1, a);
}

}  // namespace
}  // namespace console
