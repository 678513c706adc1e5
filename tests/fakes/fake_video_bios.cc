/*
 * Answers video BIOS calls from preset fields and logs them to one event list, so a test can check
 * their order as well as their values. The factories start from the defaults, a mode 3 adapter
 * with no probe answering, and change only what differs. Status reads and interrupt masking also
 * leave state behind that WriteCell copies into its event.
 */
#include "fakes/fake_video_bios.h"

namespace fakes {

// Both mode fields are set to 7 so that the two sources agree.
FakeVideoBios FakeVideoBios::Monochrome() {
  FakeVideoBios bios;
  bios.mode = 7;
  bios.bios_mode_byte = 7;
  return bios;
}

FakeVideoBios FakeVideoBios::Vga() {
  FakeVideoBios bios;
  bios.state_buffer_al = 0x1C;
  bios.video_addressing_al = 0x12;
  bios.ega_cx = 0x0003;
  return bios;
}

FakeVideoBios FakeVideoBios::Ega() {
  FakeVideoBios bios;
  bios.ega_cx = 0x0003;
  return bios;
}

FakeVideoBios FakeVideoBios::Cga() { return FakeVideoBios(); }

std::uint8_t FakeVideoBios::ProbeStateBuffer() {
  events.push_back(Event{EventKind::kProbe, '1'});
  return state_buffer_al;
}

std::uint8_t FakeVideoBios::ProbeVideoAddressing() {
  events.push_back(Event{EventKind::kProbe, '2'});
  return video_addressing_al;
}

std::uint16_t FakeVideoBios::ProbeEgaInformation() {
  events.push_back(Event{EventKind::kProbe, '3'});
  return ega_cx;
}

std::uint8_t FakeVideoBios::ReadDisplayStatus() {
  // The pattern must not be empty, as its size is the divisor. With "00011", reads one to three
  // show display, four and five retrace, and the sixth starts over.
  const char bit = status_pattern[status_reads_++ % status_pattern.size()];
  in_retrace_ = bit == '1';
  const std::uint8_t status = in_retrace_ ? 0x01 : 0x00;
  Event event{EventKind::kStatusRead};
  event.status = status;
  events.push_back(event);
  return status;
}

void FakeVideoBios::WriteCell(std::uint16_t segment, std::uint16_t offset, std::uint8_t character,
                              std::uint8_t attribute) {
  Event event{EventKind::kWriteCell};
  event.segment = segment;
  event.offset = offset;
  event.character = character;
  event.attribute = attribute;
  event.masked = masked;
  // This is the state at the last status read, or false if there was none.
  event.in_retrace = in_retrace_;
  events.push_back(event);
}

void FakeVideoBios::MaskInterrupts() {
  masked = true;
  events.push_back(Event{EventKind::kMask});
}

void FakeVideoBios::UnmaskInterrupts() {
  masked = false;
  events.push_back(Event{EventKind::kUnmask});
}

std::vector<FakeVideoBios::Event> FakeVideoBios::CellWrites() const {
  std::vector<Event> writes;
  for (const Event& event : events) {
    if (event.kind == EventKind::kWriteCell) writes.push_back(event);
  }
  return writes;
}

}  // namespace fakes
