// Test trees for the directory reader, walker and lister, built under a test's unit
// root, and the independent listings of `find` to compare with.
#pragma once

#include <string>
#include <vector>

#include "support/UnitRoot.h"

namespace dirstest {

// Three levels below /tmp/tree with names that sort alike whether whole paths or
// single levels are compared (no name is a prefix of another):
//   Alpha.txt  bravo/{echo.txt golf.dat Foxtrot/{hotel.txt India.TXT}}  Charlie.log
//   delta/{juliet.txt Kilo/ lima/mike.txt}  README
constexpr const char* kTree = "/tmp/tree";
void buildTree(const qntest::UnitRoot& root);

// The output lines of a fixed shell text (a pipeline); the paths it works on come in
// as its arguments $1, $2, ...
std::vector<std::string> lines(const std::string& script,
                               const std::vector<std::string>& args = {});

}  // namespace dirstest
