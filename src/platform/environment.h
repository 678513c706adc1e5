// The environment seam: environment variables and the running program's path.
#pragma once

#include <optional>
#include <string>

namespace platform {

class Environment {
 public:
  virtual ~Environment() = default;
  // The value of a variable, or nullopt when it is not set.
  virtual std::optional<std::string> Get(const std::string& name) = 0;
  // The full host path of the running executable, or "" when unknown.
  virtual std::string ProgramPath() = 0;
  // The character that ends the directory part of ProgramPath: "/" on
  // Linux, "\" on Windows.
  virtual char ProgramPathSeparator() { return '/'; }
};

}  // namespace platform
