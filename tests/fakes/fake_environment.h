// A fake environment: a map of variables and a settable program path.
#pragma once

#include <map>
#include <string>

#include "platform/environment.h"

namespace fakes {

class FakeEnvironment : public platform::Environment {
 public:
  std::optional<std::string> Get(const std::string& name) override {
    auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  }
  std::string ProgramPath() override { return program_path; }
  char ProgramPathSeparator() override { return program_path_separator; }

  std::map<std::string, std::string> variables;
  std::string program_path = "/opt/tnbul/bin/tnbul";
  char program_path_separator = '/';  // '\\' for a Windows path
};

}  // namespace fakes
