/*
 * Converts text through the system's code pages in two calls, one to measure and one to fill; an
 * empty input or a failed measurement gives an empty string.
 */
#include "platform/win32/win32_text.h"

#include <windows.h>

namespace platform {
namespace {

constexpr UINT kDosCodePage = 437;

std::wstring WideFrom(UINT code_page, std::string_view bytes) {
  // The API takes a length of 0 as an error, so empty text returns before it.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), needed);
  return wide;
}

}  // namespace

std::wstring WideFromDos(std::string_view bytes) { return WideFrom(kDosCodePage, bytes); }

std::wstring WideFromUtf8(std::string_view bytes) { return WideFrom(CP_UTF8, bytes); }

std::string DosFromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With the length given, no terminating null is counted: "AB" needs 2 bytes, and the string is
  // sized to just those.
  const int needed =
      WideCharToMultiByte(kDosCodePage, 0, text.data(), size, nullptr, 0, "?", nullptr);
  if (needed <= 0) return {};
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(kDosCodePage, 0, text.data(), size, bytes.data(), needed, "?", nullptr);
  return bytes;
}

}  // namespace platform
