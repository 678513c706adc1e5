// One row of a fault table: how the workspace is spoiled before the run,
// how the run must end, and what each bulletin must be afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "faults/real_run.h"

namespace faults {

enum class Bulletin {
  kPrevious,  // as before the run (or still absent)
  kBaseline,  // exactly what a run on the unspoiled workspace writes
  kComplete,  // a new bulletin, every template line written and ended
};

struct FaultCase {
  std::string name;
  std::function<void(Workspace&)> spoil;
  int exit_code;
  // Exit 0: nothing. Exit 1: the message after the error prefix on the
  // screen. Otherwise: the subsystem of the failure location ("0002").
  std::string message;
  Bulletin post;  // BULLETIN/POST.TXT (3 template lines)
  Bulletin call;  // BULLETIN/CALL.TXT (1 template line)
  bool as_nobody = false;
  // Added to the run's environment; "{workspace}" stands for its directory.
  std::vector<std::string> env = {};
  std::string limits = "";  // a shell command before the run, such as "ulimit -n 5"
  std::vector<ResourceLimit> resource_limits = {};  // set exactly on the program
};

// The bulletins of a run on the unspoiled workspace, taken once.
struct Baseline {
  std::string post;
  std::string call;
};

inline const Baseline& CleanRun() {
  static const Baseline baseline = [] {
    Workspace workspace;
    const RunResult result = workspace.Run({"RUN.CFG"});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    Baseline b{workspace.Read("BULLETIN/POST.TXT"), workspace.Read("BULLETIN/CALL.TXT")};
    // The first place is anna, whose name the bulletin writes in name case.
    EXPECT_NE(b.post.find("       Anna Karenina 70\r\n"), std::string::npos) << b.post;
    EXPECT_EQ(CompleteLines(b.post), 3);
    EXPECT_EQ(CompleteLines(b.call), 1);
    return b;
  }();
  return baseline;
}

inline void ExpectBulletin(const Workspace& workspace, const std::string& relative, Bulletin kind,
                           const std::string& baseline, int template_lines) {
  SCOPED_TRACE(relative);
  const std::optional<std::string> previous = workspace.Previous(relative);
  const bool exists = workspace.Exists(relative);
  switch (kind) {
    case Bulletin::kPrevious:
      ASSERT_EQ(exists, previous.has_value());
      if (exists) {
        EXPECT_EQ(workspace.Read(relative), *previous);
      }
      break;
    case Bulletin::kBaseline:
      ASSERT_TRUE(exists);
      EXPECT_EQ(workspace.Read(relative), baseline);
      break;
    case Bulletin::kComplete:
      ASSERT_TRUE(exists);
      EXPECT_NE(workspace.Read(relative), previous.value_or(""));
      EXPECT_EQ(CompleteLines(workspace.Read(relative)), template_lines);
      break;
  }
}

// Spoils a fresh workspace, runs tnbul RUN.CFG on it and checks the exit
// code, the message and that nothing was lost. Returns the run's result
// for further checks.
inline RunResult RunFaultCase(const FaultCase& fault) {
  SCOPED_TRACE(fault.name);
  const Baseline& baseline = CleanRun();
  Workspace workspace;
  fault.spoil(workspace);
  if (fault.as_nobody) workspace.GiveToNobody();
  workspace.TakeSnapshot();
  std::vector<std::string> env = fault.env;
  for (std::string& variable : env) {
    const std::string placeholder = "{workspace}";
    if (std::size_t at = variable.find(placeholder); at != std::string::npos)
      variable.replace(at, placeholder.size(), workspace.dir());
  }
  const RunResult result = workspace.Run({"RUN.CFG"}, fault.as_nobody, env, fault.limits, nullptr,
                                         fault.resource_limits);
  EXPECT_FALSE(result.timed_out);
  if (result.timed_out) return result;
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, "");
  if (fault.exit_code == 0) {
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find("Done."), std::string::npos) << result.out;
  } else if (fault.exit_code == 1) {
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_NE(result.out.find(kErrorPrefix + fault.message + "\n"), std::string::npos)
        << result.out;
  } else {
    ExpectRuntimeError(result, fault.exit_code, fault.message);
  }
  workspace.ExpectNothingLost();
  ExpectBulletin(workspace, "BULLETIN/POST.TXT", fault.post, baseline.post, 3);
  ExpectBulletin(workspace, "BULLETIN/CALL.TXT", fault.call, baseline.call, 1);
  return result;
}

}  // namespace faults
