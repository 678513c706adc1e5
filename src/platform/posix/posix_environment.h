#pragma once

#include <optional>
#include <string>

#include "platform/environment.h"

namespace platform {

class PosixEnvironment : public Environment {
 public:
  std::optional<std::string> Get(const std::string& name) override;
  // Read once, on the first call.
  std::string ProgramPath() override;

 private:
  std::optional<std::string> program_path_;
};

}  // namespace platform
