// Checks of written archives with the real tools, shared by the zip module's tests.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/UnitRoot.h"

namespace ziptest {

// unzip -t reads every entry of the archive (a unit path) and finds no error.
inline void expectUnzipTestPasses(const qntest::UnitRoot& root, const std::string& archive) {
  int status = -1;
  const std::string out =
      qntest::commandOutput({"unzip", "-t", root.real(archive)}, &status, {}, true);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
}

// What the python3 script at the unit path `script` prints for the archive.
inline std::string runLister(const qntest::UnitRoot& root, const std::string& script,
                             const std::string& archive, const std::string& entry) {
  std::vector<std::string> argv = {"python3", root.real(script), root.real(archive)};
  if (!entry.empty()) argv.push_back(entry);
  return qntest::commandOutput(argv, nullptr, {}, true);
}

}  // namespace ziptest
