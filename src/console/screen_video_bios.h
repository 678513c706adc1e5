// The video BIOS of the Linux host: a VGA in colour text mode 3 whose text
// video memory at segment B800h is the console's screen model. The display
// status bit toggles on every read, so a timed copy never stalls.
#pragma once

#include <cstdint>

#include "platform/video_bios.h"

namespace console {

class ScreenVideoBios : public platform::VideoBios {
 public:
  std::uint8_t CurrentMode() override;
  std::uint8_t ProbeStateBuffer() override;
  std::uint8_t ProbeVideoAddressing() override;
  std::uint16_t ProbeEgaInformation() override;
  std::uint8_t BiosDataModeByte() override;
  std::uint8_t ReadDisplayStatus() override;
  // Writes into the screen model; writes to any other segment than B800h,
  // which has no memory behind it in mode 3, are dropped.
  void WriteCell(std::uint16_t segment, std::uint16_t offset, std::uint8_t character,
                 std::uint8_t attribute) override;
  void MaskInterrupts() override {}
  void UnmaskInterrupts() override {}

 private:
  std::uint8_t status_ = 0;
};

}  // namespace console
