/*
 * Answers the video adapter's questions from fixed values and passes cell writes on to the one
 * console screen, so code written for DOS video memory draws on the model.
 */
#include "console/screen_video_bios.h"

#include "console/console.h"
#include "console/video_adapter.h"

namespace console {
namespace {

constexpr std::uint8_t kColourTextMode = 3;

}  // namespace

std::uint8_t ScreenVideoBios::CurrentMode() { return kColourTextMode; }

// A VGA answers the first probe already; the others answer as a VGA would.
std::uint8_t ScreenVideoBios::ProbeStateBuffer() { return 0x1C; }
std::uint8_t ScreenVideoBios::ProbeVideoAddressing() { return 0x12; }
std::uint16_t ScreenVideoBios::ProbeEgaInformation() { return 0x0003; }

std::uint8_t ScreenVideoBios::BiosDataModeByte() { return kColourTextMode; }

std::uint8_t ScreenVideoBios::ReadDisplayStatus() {
  // Starting from 0, successive reads give 1, 0, 1 and so on.
  status_ ^= 0x01;
  return status_;
}

void ScreenVideoBios::WriteCell(std::uint16_t segment, std::uint16_t offset, std::uint8_t character,
                                std::uint8_t attribute) {
  if (segment != kColourSegment) return;
  // A cell takes two bytes, so offset 162 is cell 81: second row, second column.
  PokeCellOn(TheScreen(), offset / 2, Cell{character, attribute});
}

}  // namespace console
