// Tests that run the built qorva program, each in a private folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform.h"
#include "platform_test_support.h"

namespace qorva::testing {

struct RunResult {
  int exit_code;
  std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Sample(const std::string& name) {
  return std::string(QORVA_SOURCE_DIR) + "/resources/sample/" + name;
}

inline std::string Fixture(const std::string& name) {
  return std::string(QORVA_FIXTURES) + "/fixtures/" + name;
}

class QorvaProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unique per run: tests of several checkouts may run on one machine at once.
    std::error_code ec;
    dir_ = platform::PathFromUtf8(platform::MakePrivateFolder(
        ::testing::TempDir(),
        "qorva_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()),
        ec));
    ASSERT_FALSE(ec) << ec.message();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs qorva with `args`, its output captured; `as` prefixes the program, e.g. to run it
  // as another user.
  RunResult Qorva(const std::string& args, const std::string& as = "") {
    const std::filesystem::path out = dir_ / "stdout", err = dir_ / "stderr";
    const int code = RunProgram(QORVA_BIN, args, out.string(), err.string(), as);
    return {code, Slurp(out), Slurp(err)};
  }

  std::filesystem::path dir_;
};

}  // namespace qorva::testing
