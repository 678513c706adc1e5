// A fixture base for tests of the real file system: each test works in a
// fresh directory of its own under $TMPDIR, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_workspace.h"

namespace platform {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::MakeTempDir("platform");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { testsupport::RemoveTree(dir); }

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir;
};

}  // namespace platform
