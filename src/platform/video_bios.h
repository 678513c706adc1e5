// The video BIOS seam: what the help screen needs of a PC's display adapter.
// On Linux the adapter is a VGA in colour text mode 3 whose video memory is
// the console's screen model (console/screen_video_bios.h); tests use fakes
// for mode 7, an EGA and an adapter that needs retrace timing.
#pragma once

#include <cstdint>

namespace platform {

class VideoBios {
 public:
  virtual ~VideoBios() = default;
  // Video service 0Fh: the current video mode.
  virtual std::uint8_t CurrentMode() = 0;
  // Video service 1Ch/00h with CX=0007h: the value of AL on return.
  virtual std::uint8_t ProbeStateBuffer() = 0;
  // Video service 12h with BL=32h: the value of AL on return.
  virtual std::uint8_t ProbeVideoAddressing() = 0;
  // Video service 12h with BL=10h, CX=FFFFh: the value of CX on return.
  virtual std::uint16_t ProbeEgaInformation() = 0;
  // The video-mode byte of the BIOS data area (0040h:0049h).
  virtual std::uint8_t BiosDataModeByte() = 0;
  // The display status port 3DAh.
  virtual std::uint8_t ReadDisplayStatus() = 0;
  // Writes one cell (character and attribute) at a byte offset of the text
  // video memory at segment B000h or B800h.
  virtual void WriteCell(std::uint16_t segment, std::uint16_t offset, std::uint8_t character,
                         std::uint8_t attribute) = 0;
  virtual void MaskInterrupts() = 0;
  virtual void UnmaskInterrupts() = 0;
};

}  // namespace platform
