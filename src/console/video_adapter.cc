#include "console/video_adapter.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "platform/host.h"

namespace console {

std::uint16_t VideoSegment = kColourSegment;
bool SnowCheck = false;
std::uint8_t StagingBuffer[kScreenCells * 2] = {};

namespace {

constexpr std::uint8_t kRetraceBit = 0x01;
constexpr std::uint8_t kStateBufferAnswer = 0x1C;
constexpr std::uint8_t kVideoAddressingAnswer = 0x12;
constexpr std::uint16_t kEgaNoAnswer = 0xFFFF;
constexpr std::size_t kScreenBytes = kScreenCells * 2;
// A real display status bit toggles some 60 times a second; a port that
// never does would otherwise hang the copy, so each wait gives up after
// this many reads and the cell is written anyway.
constexpr int kMaxStatusReads = 1 << 20;

void WaitForRetraceBit(platform::VideoBios& video, bool set) {
  for (int i = 0; i < kMaxStatusReads; ++i) {
    const bool bit = (video.ReadDisplayStatus() & kRetraceBit) != 0;
    if (bit == set) return;
  }
}

}  // namespace

void DetectAdapter() {
  SnowCheck = false;
  if (GetVideoMode() == kMonoTextMode) {
    VideoSegment = kMonoSegment;
  } else {
    VideoSegment = kColourSegment;
    SnowCheck = !IsEgaOrVga();
  }
}

std::uint8_t GetVideoMode() { return platform::Video().CurrentMode(); }

bool IsEgaOrVga() {
  platform::VideoBios& video = platform::Video();
  if (video.ProbeStateBuffer() == kStateBufferAnswer) return true;
  if (video.ProbeVideoAddressing() == kVideoAddressingAnswer) return true;
  return video.ProbeEgaInformation() != kEgaNoAnswer;
}

void ShowScreenImage(const std::uint8_t* cells, std::uint16_t length) {
  // More than one screen is cut to one screen; an odd last byte (a character
  // without its attribute) is left out, since cells are written whole.
  const std::size_t n = std::min<std::size_t>(length, kScreenBytes) & ~std::size_t{1};
  if (!SnowCheck) {
    platform::VideoBios& video = platform::Video();
    for (std::size_t i = 0; i < n; i += 2) {
      video.WriteCell(VideoSegment, static_cast<std::uint16_t>(i), cells[i], cells[i + 1]);
    }
    return;
  }
  std::memcpy(StagingBuffer, cells, n);
  // The copy below writes the whole screen, so the cells after the image
  // are blanks in CurrentAttribute: what the clear screen that comes before
  // the help screen has left there.
  for (std::size_t i = n; i < kScreenBytes; i += 2) {
    StagingBuffer[i] = ' ';
    StagingBuffer[i + 1] = CurrentAttribute();
  }
  RetraceCopy(StagingBuffer);
}

void RetraceCopy(const std::uint8_t* buffer) {
  platform::VideoBios& video = platform::Video();
  const bool mono = video.BiosDataModeByte() == kMonoTextMode;
  const std::uint16_t segment = mono ? kMonoSegment : kColourSegment;
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    const auto offset = static_cast<std::uint16_t>(i);
    if (mono) {
      video.WriteCell(segment, offset, buffer[i], buffer[i + 1]);
      continue;
    }
    // Wait for the end of the current retrace, then for the start of the
    // next one, so the write lands at the start of a retrace interval.
    WaitForRetraceBit(video, false);
    video.MaskInterrupts();
    WaitForRetraceBit(video, true);
    video.WriteCell(segment, offset, buffer[i], buffer[i + 1]);
    video.UnmaskInterrupts();
  }
}

}  // namespace console
