// Video adapter handling for the help screen: where text video memory is and
// whether writes must wait for the display retrace ("snow" on CGA cards).
// Everything goes through the video BIOS seam (platform/video_bios.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

constexpr std::uint16_t kMonoSegment = 0xB000;
constexpr std::uint16_t kColourSegment = 0xB800;
constexpr std::size_t kScreenCells = 2000;
constexpr std::uint8_t kMonoTextMode = 7;

extern std::uint16_t VideoSegment;
extern bool SnowCheck;
extern std::uint8_t StagingBuffer[kScreenCells * 2];

// Start-up step: sets VideoSegment and SnowCheck.
void DetectAdapter();
std::uint8_t GetVideoMode();
// The three probes in order (VGA state buffer, VGA video addressing, EGA
// information); the first that answers decides.
bool IsEgaOrVga();
// Puts length bytes of cells (at most 4000) on the screen from its top-left
// corner.
void ShowScreenImage(const std::uint8_t* cells, std::uint16_t length);
// Writes the 2000 cells of a buffer to the screen, each inside a retrace
// with interrupts masked (no waiting in mode 7).
void RetraceCopy(const std::uint8_t* buffer);

}  // namespace console
