// ShortString: a byte string of at most 255 code page 437 characters.
//
// Every operation that would make the string longer than its capacity keeps
// the first 255 bytes and drops the rest, the way the board's own strings
// behave. Bytes are bytes: no locale, no UTF-8, no terminating NUL (a NUL
// byte is an ordinary character). Indices are 0-based.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace text {

class ShortString {
 public:
  static constexpr std::size_t kCapacity = 255;

  constexpr ShortString() = default;
  ShortString(std::string_view s) { Assign(s); }                    // NOLINT: implicit by design
  ShortString(const char* s) : ShortString(std::string_view(s)) {}  // NOLINT

  void Assign(std::string_view s) {
    length_ = static_cast<std::uint8_t>(std::min(s.size(), kCapacity));
    if (length_ > 0) std::memcpy(data_, s.data(), length_);
  }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::uint8_t operator[](std::size_t i) const { return static_cast<std::uint8_t>(data_[i]); }
  void Set(std::size_t i, std::uint8_t c) { data_[i] = static_cast<char>(c); }
  std::uint8_t front() const { return (*this)[0]; }
  std::uint8_t back() const { return (*this)[length_ - 1]; }

  std::string_view view() const { return std::string_view(data_, length_); }
  std::string str() const { return std::string(data_, length_); }
  const char* data() const { return data_; }

  // Appends one byte; a full string stays as it is.
  void push_back(std::uint8_t c) {
    if (length_ < kCapacity) data_[length_++] = static_cast<char>(c);
  }
  void pop_back() {
    if (length_ > 0) --length_;
  }

  ShortString& operator+=(std::string_view s) {
    std::size_t n = std::min(s.size(), kCapacity - length_);
    if (n > 0) std::memcpy(data_ + length_, s.data(), n);
    length_ = static_cast<std::uint8_t>(length_ + n);
    return *this;
  }
  ShortString& operator+=(const ShortString& s) { return *this += s.view(); }
  // Appends count copies of c, as far as they fit.
  void AppendFill(std::uint8_t c, std::size_t count) {
    const std::size_t n = std::min(count, kCapacity - length_);
    std::memset(data_ + length_, c, n);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }

  friend ShortString operator+(ShortString a, std::string_view b) { return a += b; }
  friend ShortString operator+(ShortString a, const ShortString& b) { return a += b.view(); }
  friend ShortString operator+(ShortString a, const char* b) { return a += std::string_view(b); }

  // Removes up to count bytes starting at pos (clamped to the string).
  void Erase(std::size_t pos, std::size_t count) {
    if (pos >= length_) return;
    count = std::min(count, length_ - pos);
    std::memmove(data_ + pos, data_ + pos + count, length_ - pos - count);
    length_ = static_cast<std::uint8_t>(length_ - count);
  }

  // Inserts s in front of position pos (clamped to the end); whatever would
  // grow past the capacity is cut from the end of the result.
  void Insert(std::size_t pos, std::string_view s) {
    pos = std::min<std::size_t>(pos, length_);
    std::size_t room = kCapacity - pos;
    std::size_t inserted = std::min(s.size(), room);
    std::size_t kept_tail = std::min<std::size_t>(length_ - pos, room - inserted);
    std::memmove(data_ + pos + inserted, data_ + pos, kept_tail);
    if (inserted > 0) std::memcpy(data_ + pos, s.data(), inserted);
    length_ = static_cast<std::uint8_t>(pos + inserted + kept_tail);
  }

  // Keeps the first n bytes.
  void Truncate(std::size_t n) {
    if (n < length_) length_ = static_cast<std::uint8_t>(n);
  }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortString& a, const char* b) {
    return a.view() == std::string_view(b);
  }
  // For test diagnostics: the bytes as they are.
  friend std::ostream& operator<<(std::ostream& out, const ShortString& s) {
    return out.write(s.data(), static_cast<std::streamsize>(s.size()));
  }

 private:
  std::uint8_t length_ = 0;
  char data_[kCapacity] = {};
};

}  // namespace text
