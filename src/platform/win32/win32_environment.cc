#include "platform/win32/win32_environment.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace platform {

std::optional<std::string> Win32Environment::Get(const std::string& name) {
  const std::wstring wide_name = WideFromDos(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      // Zero is also the length of a variable set to nothing.
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      return DosFromWide(value);
    }
    value.resize(n);  // n is the size needed, its terminator included
  }
}

std::string Win32Environment::ProgramPath() {
  // Long paths exceed MAX_PATH: grow until the name fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      return DosFromWide(path);
    }
    if (path.size() >= 32768) return "";
    path.resize(path.size() * 2);
  }
}

}  // namespace platform
