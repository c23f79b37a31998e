/*
 * Builds the argument list for the layout script, runs it with both output streams captured, and
 * prints them only when it fails.
 */
#include "support/UnitLayout.h"

#include <iostream>

namespace qntest {

bool layOutUnit(const UnitRoot& root, const std::vector<std::string>& programs) {
  std::vector<std::string> argv = {"bash", std::string(QN_SOURCE_DIR) + "/scripts/unit-layout.sh",
                                   root.path()};
  // Without programs the folder argument is left out too.
  if (!programs.empty()) argv.emplace_back(QN_PROGRAM_DIR);
  argv.insert(argv.end(), programs.begin(), programs.end());
  int status = -1;
  const std::string output = commandOutput(argv, &status, {}, true);
  if (status != 0) std::cerr << "unit-layout.sh failed (" << status << "): " << output;
  return status == 0;
}

}  // namespace qntest
