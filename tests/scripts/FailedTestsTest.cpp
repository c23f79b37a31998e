// The digest that the test command prints at its end when tests failed: for each failed
// test of ctest's last log, its first failure in a few lines, read from small logs made
// by the test.
#include <string>

#include <gtest/gtest.h>

#include "support/UnitRoot.h"

namespace {

struct Case {
  const char* name;
  const char* log;       // Testing/Temporary/LastTest.log ("" for none)
  const char* expected;  // the whole digest
};

// One test's run in ctest's log: its header, its output and its end.
std::string run(const std::string& name, const std::string& output, const char* end) {
  return "1/9 Testing: " + name + "\n1/9 Test: " + name +
         "\nCommand: \"/b/tests/t\" \"--gtest_filter=" + name + "\"\nDirectory: /b\n\"" + name +
         "\" start time: Dec 28 07:45 UTC\nOutput:\n----------\n" + output +
         "<end of output>\nTest time =   0.04 sec\n----------\n" + end + "\n\"" + name +
         "\" end time: Dec 28 07:45 UTC\n----------\n\n";
}

const std::string kGtestFailure =
    "[ RUN      ] A.b\n../tests/a.cpp:12: Failure\nExpected equality of these values:\n"
    "  1\n  2\nand more\nstill more\n[  FAILED  ] A.b (3 ms)\n"
    "../tests/a.cpp:40: Failure\nthe outer run\n";

class FailedTests : public ::testing::TestWithParam<Case> {};

TEST_P(FailedTests, PrintsTheFirstFailureOfEachFailedTest) {
  const Case& c = GetParam();
  qntest::UnitRoot tree;
  tree.writeFile("/keep", "");
  if (*c.log != '\0') tree.writeFile("/Testing/Temporary/LastTest.log", c.log);
  int status = -1;
  const std::string digest = qntest::commandOutput(
      {"python3", QN_SOURCE_DIR "/scripts/failed-tests.py", tree.path()}, &status, {}, true);
  EXPECT_EQ(0, status);
  EXPECT_EQ(c.expected, digest);
}

const std::string kPassedOnly = run("A.a", "[  PASSED  ] 1 test.\n", "Test Passed.");
const std::string kOneFailed = kPassedOnly + run("A.b", kGtestFailure, "Test Failed.");
const std::string kCrashAndCut =
    run("C.c", "[ RUN      ] C.c\nstarting\nSegmentation fault\n", "Test Failed.") +
    "2/9 Testing: D.d\n2/9 Test: D.d\nOutput:\n----------\nwaiting for the peer\n";

INSTANTIATE_TEST_SUITE_P(
    Logs, FailedTests,
    ::testing::Values(Case{"NoLog", "", ""}, Case{"NoFailure", kPassedOnly.c_str(), ""},
                      Case{"TheFirstGtestFailureAndFourLinesAfterIt", kOneFailed.c_str(),
                           "== why the failed tests failed (the first failure of each)\n-- A.b\n"
                           "   ../tests/a.cpp:12: Failure\n   Expected equality of these values:\n"
                           "     1\n     2\n   and more\n"},
                      Case{
                          "ACrashAndARunCutOffGiveTheirLastLines", kCrashAndCut.c_str(),
                          "== why the failed tests failed (the first failure of each)\n-- C.c\n"
                          "   starting\n   Segmentation fault\n-- D.d\n   waiting for the peer\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
