// RunConfig and templates saved with DOS, old Mac or Linux line ends make the
// same bulletins: the real binary on the test board.
#include <gtest/gtest.h>

#include <string>

#include "faults/real_run.h"

namespace driver {
namespace {

// The text with every CR LF turned into the given line end.
std::string WithLineEnds(std::string text, const std::string& end) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      out += end;
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

TEST(LineEndsTest, EveryStyleMakesTheSameBulletins) {
  faults::Workspace dos;
  ASSERT_EQ(dos.Run({"RUN.CFG"}).exit_code, 0);
  const std::string post = dos.Read("BULLETIN/POST.TXT");
  const std::string call = dos.Read("BULLETIN/CALL.TXT");
  ASSERT_NE(post.find("Anna Karenina 70\r\n"), std::string::npos) << post;

  for (const char* end : {"\r", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR" : "LF");
    faults::Workspace w;
    w.Write("RUN.CFG", WithLineEnds(faults::kRunConfig, end));
    w.Write("TEMPLATES/POST.TPL", WithLineEnds(faults::kPostTemplate, end));
    w.Write("TEMPLATES/CALL.TPL", WithLineEnds(faults::kCallTemplate, end));
    const faults::RunResult result = w.Run({"RUN.CFG"});
    EXPECT_EQ(result.exit_code, 0) << result.out;
    // Bulletin lines end in CR LF whatever the template used.
    EXPECT_EQ(w.Read("BULLETIN/POST.TXT"), post);
    EXPECT_EQ(w.Read("BULLETIN/CALL.TXT"), call);
  }
}

}  // namespace
}  // namespace driver
