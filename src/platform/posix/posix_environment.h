#pragma once

#include "platform/environment.h"

namespace platform {

class PosixEnvironment : public Environment {
 public:
  std::optional<std::string> Get(const std::string& name) override;
  std::string ProgramPath() override;
};

}  // namespace platform
