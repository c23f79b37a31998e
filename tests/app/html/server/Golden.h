// Golden texts of the web pages under tests/app/html/server/golden/. The files keep plain
// line ends; the pages end their lines with CR LF. With QN_UPDATE_GOLDEN set, a changed
// text is written back for a person to review.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace qntest {

inline std::string goldenPath(const std::string& name) {
  return std::string(QN_SOURCE_DIR "/tests/app/html/server/golden/") + name;
}

inline std::string golden(const std::string& name) {
  std::ifstream in(goldenPath(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void expectGolden(const std::string& name, const std::string& actual) {
  std::string expected;
  for (char c : golden(name)) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_EQ(expected, actual) << name;
  if (expected != actual && std::getenv("QN_UPDATE_GOLDEN") != nullptr) {
    std::string plain;
    for (char c : actual) {
      if (c != '\r') plain += c;
    }
    std::ofstream(goldenPath(name), std::ios::binary) << plain;
  }
}

// The same for pages whose scripts hold bare line feeds: the page's CR LF pairs are read
// as line feeds before the comparison.
inline void expectGoldenLines(const std::string& name, const std::string& actual) {
  std::string plain;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == '\r' && i + 1 < actual.size() && actual[i + 1] == '\n') continue;
    plain += actual[i];
  }
  EXPECT_EQ(golden(name), plain) << name;
  if (golden(name) != plain && std::getenv("QN_UPDATE_GOLDEN") != nullptr)
    std::ofstream(goldenPath(name), std::ios::binary) << plain;
}

}  // namespace qntest
