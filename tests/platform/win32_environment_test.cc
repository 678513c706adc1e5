// The Windows environment on the real system (under Wine in CI): variables
// as code page 437 names, set, empty or unset, and the program's own path.
#include "platform/win32/win32_environment.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <optional>
#include <string>

namespace platform {
namespace {

TEST(Win32EnvironmentTest, VariablesSetEmptyAndUnset) {
  Win32Environment environment;
  struct Case {
    const wchar_t* value;  // nullptr: unset
    std::optional<std::string> expected;
  } cases[] = {
      {L"C:\\BBS", "C:\\BBS"}, {L"", ""},
      {nullptr, std::nullopt}, {L"caf\u00e9 \u2591", "caf\x82 \xB0"},  // as code page 437
      {L"\u4e2d", "?"},                                                // no such character there
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"TNBUL_TEST_VARIABLE", c.value));
    EXPECT_EQ(environment.Get("TNBUL_TEST_VARIABLE"), c.expected);
    // Names are matched without regard to case, as on DOS.
    EXPECT_EQ(environment.Get("tnbul_test_variable"), c.expected);
  }
  const std::wstring long_value(5000, L'x');
  ASSERT_TRUE(SetEnvironmentVariableW(L"TNBUL_TEST_VARIABLE", long_value.c_str()));
  EXPECT_EQ(environment.Get("TNBUL_TEST_VARIABLE"), std::string(5000, 'x'));
  SetEnvironmentVariableW(L"TNBUL_TEST_VARIABLE", nullptr);
}

TEST(Win32EnvironmentTest, ProgramPathIsTheModulesFullPath) {
  Win32Environment environment;
  std::string path = environment.ProgramPath();
  for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_GE(path.size(), 3u);
  EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
              path[2] == '\\')
      << path;
  EXPECT_TRUE(path.ends_with("\\PLATFORM_TESTS.EXE")) << path;
  EXPECT_EQ(environment.ProgramPathSeparator(), '\\');
}

}  // namespace
}  // namespace platform
