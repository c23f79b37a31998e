// What the shell's scenario tests share: the output file of a scenario script, shown
// when it failed, and the output of one `shell -cmd` against the core of the test.
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"

namespace shelltest {

inline std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What one `shell -cmd` printed after its connect line, without the result line.
inline std::string shellOutput(const std::string& line) {
  // One file per call and process: the suite runs many shell tests at once.
  static int calls = 0;
  const std::string output = ::testing::TempDir() + "shell_one_shot." + std::to_string(::getpid()) +
                             "." + std::to_string(++calls) + ".txt";
  const pid_t pid =
      qntest::spawn({qntest::programPath("shell"), "-cmd", line}, output.c_str(), true);
  EXPECT_EQ(0, qntest::waitChild(pid, std::chrono::seconds(30)));
  std::string text = fileText(output);
  const std::string head = "Shell connected to server.\n";
  const size_t at = text.find(head);
  EXPECT_NE(std::string::npos, at) << text;
  text = at == std::string::npos ? text : text.substr(at + head.size());
  const std::string tail = "Command '" + line + "' executed with result 0\r\n";
  EXPECT_TRUE(text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail) << text;
  std::remove(output.c_str());
  return text.size() >= tail.size() ? text.substr(0, text.size() - tail.size()) : text;
}

}  // namespace shelltest
