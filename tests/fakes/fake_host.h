// Installs fakes of every platform seam for the lifetime of one object, so a
// test fixture owns them: `fakes::FakeHost host;` as a fixture member.
#pragma once

#include "fakes/fake_clock.h"
#include "fakes/fake_environment.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "fakes/fake_terminal.h"
#include "platform/host.h"

namespace fakes {

class FakeHost {
 public:
  FakeHost() {
    saved_ = platform::CurrentHost();
    platform::Host& host = platform::CurrentHost();
    host.files = &files;
    host.environment = &environment;
    host.process = &process;
    host.terminal = &terminal;
    host.clock = &clock;
  }
  ~FakeHost() { platform::CurrentHost() = saved_; }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  FakeFileSystem files;
  FakeEnvironment environment;
  FakeProcess process;
  FakeTerminal terminal;
  FakeClock clock;

 private:
  platform::Host saved_;
};

}  // namespace fakes
