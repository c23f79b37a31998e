// What the shell's scenario tests share: the output file of a scenario script, shown
// when it failed.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace shelltest {

inline std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace shelltest
