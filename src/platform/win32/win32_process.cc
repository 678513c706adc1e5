#include "platform/win32/win32_process.h"

#include <atomic>
#include <cerrno>

#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {

std::atomic<bool> break_flag{false};
std::atomic<bool> termination_flag{false};

// Runs on a thread of its own that the system starts: it only raises the
// flags, which the console looks at after each write.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      break_flag = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      termination_flag = true;
      break_flag = true;
      // Returning ends the process at once: wait for the run to end itself
      // (its Exit ends this thread too); Windows ends it after 5 s anyway.
      Sleep(5000);
      return TRUE;
    default:
      return FALSE;
  }
}

// The length of the longest prefix of bytes that ends on a whole UTF-8
// sequence.
std::size_t WholeUtf8Prefix(std::string_view bytes) {
  std::size_t end = bytes.size();
  std::size_t back = 0;
  while (back < 4 && back < end) {
    const auto c = static_cast<unsigned char>(bytes[end - 1 - back]);
    if ((c & 0xC0) != 0x80) {
      const std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
      return length > back + 1 ? end - 1 - back : end;
    }
    ++back;
  }
  return end;
}

// Returns 0 or the errno value of the failure.
int WriteAll(HANDLE out, const char* bytes, std::size_t n) {
  while (n > 0) {
    DWORD put = 0;
    const DWORD chunk = n > 0x10000 ? 0x10000 : static_cast<DWORD>(n);
    if (!WriteFile(out, bytes, chunk, &put, nullptr)) return ErrnoFromWin32(GetLastError());
    if (put == 0) return ENOSPC;
    bytes += put;
    n -= put;
  }
  return 0;
}

}  // namespace

Win32Process::~Win32Process() { RestoreConsole(); }

void Win32Process::PrepareConsole() {
  if (prepared_) return;
  prepared_ = true;
  out_ = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out_ == nullptr || out_ == INVALID_HANDLE_VALUE || !GetConsoleMode(out_, &mode)) return;
  if (!SetConsoleMode(out_, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return;
  }
  saved_mode_ = mode;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out_, &info)) {
    saved_attributes_ = info.wAttributes;
    have_attributes_ = true;
  }
  console_ = true;
}

void Win32Process::RestoreConsole() {
  if (!console_) return;
  if (cursor_hidden_) SetConsoleCursorInfo(out_, &saved_cursor_);
  if (have_attributes_) SetConsoleTextAttribute(out_, saved_attributes_);
  SetConsoleMode(out_, saved_mode_);
  console_ = false;
}

bool Win32Process::StdoutIsTerminal() {
  PrepareConsole();
  return console_;
}

void Win32Process::WriteStdout(std::string_view bytes) {
  PrepareConsole();
  if (out_ == nullptr || out_ == INVALID_HANDLE_VALUE) return;
  if (!console_) {
    const int error = WriteAll(out_, bytes.data(), bytes.size());
    if (stdout_error_ == 0) stdout_error_ = error;
    return;
  }
  pending_utf8_.append(bytes);
  const std::size_t whole = WholeUtf8Prefix(pending_utf8_);
  std::wstring text = WideFromUtf8(std::string_view(pending_utf8_).substr(0, whole));
  pending_utf8_.erase(0, whole);
  const wchar_t* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    DWORD put = 0;
    const DWORD chunk = left > 0x4000 ? 0x4000 : static_cast<DWORD>(left);
    if (!WriteConsoleW(out_, at, chunk, &put, nullptr) || put == 0) {
      if (stdout_error_ == 0) stdout_error_ = ErrnoFromWin32(GetLastError());
      return;
    }
    at += put;
    left -= put;
  }
}

int Win32Process::StdoutError() { return stdout_error_; }

// Nowhere is left to report a failure here.
void Win32Process::WriteStderr(std::string_view bytes) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE) WriteAll(err, bytes.data(), bytes.size());
}

int Win32Process::ReadStdin(void* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return 0;  // no input: its end
  DWORD read = 0;
  const DWORD chunk = n > 0x10000 ? 0x10000 : static_cast<DWORD>(n);
  if (!ReadFile(in, buffer, chunk, &read, nullptr)) {
    const DWORD error = GetLastError();
    // The writer of a pipe went away: the end of the input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return ErrnoFromWin32(error);
  }
  *got = read;
  return 0;
}

void Win32Process::InstallBreakHandler() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool Win32Process::BreakRequested() { return break_flag; }

bool Win32Process::TerminationRequested() { return termination_flag; }

bool Win32Process::TakeOverConsole() {
  PrepareConsole();
  return console_;
}

void Win32Process::HideCursorUntilExit() {
  if (!console_ || cursor_hidden_ || !GetConsoleCursorInfo(out_, &saved_cursor_)) return;
  CONSOLE_CURSOR_INFO hidden = saved_cursor_;
  hidden.bVisible = FALSE;
  cursor_hidden_ = SetConsoleCursorInfo(out_, &hidden) != 0;
}

void Win32Process::Exit(int code) {
  RestoreConsole();
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace platform
