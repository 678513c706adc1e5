// A fake video BIOS: the mode and the answers of the three adapter probes
// are whatever the test sets, the display status bit follows a repeating
// pattern, and every probe, status read, interrupt mask and cell write is
// recorded in order. Install it with platform::CurrentHost().video = &fake
// (a FakeHost in the same fixture puts the old seam back).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video_bios.h"

namespace fakes {

class FakeVideoBios : public platform::VideoBios {
 public:
  enum class EventKind { kProbe, kStatusRead, kMask, kUnmask, kWriteCell };
  struct Event {
    EventKind kind;
    // kProbe: '1' state buffer, '2' video addressing, '3' EGA information.
    char probe = 0;
    std::uint8_t status = 0;  // kStatusRead
    // kWriteCell, with what held while it was written.
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    std::uint8_t character = 0;
    std::uint8_t attribute = 0;
    bool masked = false;
    bool in_retrace = false;  // the last status read showed bit 0 set
  };

  // A monochrome adapter in text mode 7.
  static FakeVideoBios Monochrome();
  // A VGA in colour text mode 3: the first probe answers.
  static FakeVideoBios Vga();
  // An EGA in colour text mode 3: only the third probe answers.
  static FakeVideoBios Ega();
  // A colour adapter in mode 3 where no probe answers (a CGA).
  static FakeVideoBios Cga();

  std::uint8_t CurrentMode() override { return mode; }
  std::uint8_t ProbeStateBuffer() override;
  std::uint8_t ProbeVideoAddressing() override;
  std::uint16_t ProbeEgaInformation() override;
  std::uint8_t BiosDataModeByte() override { return bios_mode_byte; }
  std::uint8_t ReadDisplayStatus() override;
  void WriteCell(std::uint16_t segment, std::uint16_t offset, std::uint8_t character,
                 std::uint8_t attribute) override;
  void MaskInterrupts() override;
  void UnmaskInterrupts() override;

  // The cell writes alone, in order.
  std::vector<Event> CellWrites() const;

  std::uint8_t mode = 3;
  std::uint8_t bios_mode_byte = 3;
  std::uint8_t state_buffer_al = 0x00;      // 1Ch means present
  std::uint8_t video_addressing_al = 0x00;  // 12h means present
  std::uint16_t ega_cx = 0xFFFF;            // other than FFFFh means present
  // Bit 0 of successive status reads, repeating: '0' display, '1' retrace.
  std::string status_pattern = "00011";

  std::vector<Event> events;
  bool masked = false;

 private:
  std::size_t status_reads_ = 0;
  bool in_retrace_ = false;
};

}  // namespace fakes
