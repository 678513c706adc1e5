/*
 * Pins down the text users see for a numbered failure: plain words for a code, and the "Runtime
 * error" form with its padded number.
 */
#include "failure/failure_words.h"

#include <gtest/gtest.h>

namespace failure {
namespace {

// The last two rows cover numbers without words of their own: 157 is still called a device error,
// while 42 gets just its number.
TEST(FailureWordsTest, EveryNumberARunReports) {
  struct Case {
    int number;
    const char* words;
  } cases[] = {
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many open files"},
      {5, "Access denied"},
      {100, "Read past the end of the file"},
      {101, "Disk full"},
      {103, "File not open"},
      {150, "Write-protected"},
      {160, "Write fault"},
      {161, "Read fault"},
      {162, "General failure"},
      {157, "Device error 157"},
      {42, "Error 42"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureInWords(static_cast<std::uint8_t>(c.number)), c.words) << c.number;
  }
}

TEST(FailureWordsTest, RuntimeErrorHasThreeDigits) {
  EXPECT_EQ(RuntimeErrorText(2), "Runtime error 002");
  EXPECT_EQ(RuntimeErrorText(42), "Runtime error 042");
  EXPECT_EQ(RuntimeErrorText(255), "Runtime error 255");
}

}  // namespace
}  // namespace failure
