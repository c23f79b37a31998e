/*
 * Pipes a script into python3 on its standard input and converts between bytes and hexadecimal for
 * the comparisons.
 */
#include "lib/QNFTlib/text/PythonCheck.h"

#include <gtest/gtest.h>

#include "support/UnitRoot.h"

namespace texttest {

std::string python(const std::string& script) {
  int status = -1;
  std::string out = qntest::commandOutput({"python3", "-"}, &status, script);
  EXPECT_EQ(status, 0) << "python3 failed on:\n" << script;
  // Removes one newline at most, so empty lines before it remain.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reads digit pairs; an odd last digit is dropped, so 41424 gives AB.
std::string unhex(const std::string& hexText) {
  std::string out;
  for (size_t i = 0; i + 1 < hexText.size(); i += 2) {
    out += static_cast<char>(std::stoi(hexText.substr(i, 2), nullptr, 16));
  }
  return out;
}

}  // namespace texttest
