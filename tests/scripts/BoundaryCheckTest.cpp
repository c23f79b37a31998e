// The include-boundary check of the test command, run on small trees made by the test.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/UnitRoot.h"

namespace {

struct Case {
  const char* name;
  const char* file;      // a unit path inside the scratch tree
  const char* content;   // the file's text
  const char* expected;  // a piece of the report, or "" when the tree keeps the rules
};

class BoundaryCheck : public ::testing::TestWithParam<Case> {};

std::string runCheck(const qntest::UnitRoot& tree, int* status) {
  return qntest::commandOutput(
      {"python3", QN_SOURCE_DIR "/scripts/check-boundaries.py", tree.path()}, status, {}, true);
}

TEST_P(BoundaryCheck, ReportsTheBrokenRuleWithItsInclude) {
  const Case& c = GetParam();
  qntest::UnitRoot tree;
  tree.writeFile("/app/common/Shared.h", "#pragma once\n");
  tree.writeFile("/app/core/server/MyServer.h", "#pragma once\n");
  tree.writeFile("/app/storage/store/MyStore.h",
                 "#pragma once\n#include \"app/common/Shared.h\"\n");
  tree.writeFile("/lib/QNFTlib/base/Base.h", "#pragma once\n");
  tree.writeFile("/lib/graphics/GRCdisplay.h", "#pragma once\n#include \"QNFTlib/base/Base.h\"\n");
  tree.writeFile("/lib/widgets/WICctrlBase.h",
                 "#pragma once\n#include \"graphics/GRCdisplay.h\"\n");
  tree.writeFile("/tests/support/Helper.h", "#pragma once\n");
  tree.writeFile("/platform/system/Clock.cpp",
                 "int set() { return ::settimeofday(nullptr, nullptr); }\n");
  tree.writeFile(c.file, c.content);
  int status = -1;
  const std::string report = runCheck(tree, &status);
  if (*c.expected == '\0') {
    EXPECT_EQ(0, status) << report;
    EXPECT_NE(report.find("include boundaries: kept"), std::string::npos) << report;
  } else {
    EXPECT_EQ(1, status) << report;
    EXPECT_NE(report.find(c.expected), std::string::npos) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BoundaryCheck,
    ::testing::Values(Case{"ProgramIncludesCommonAndItsOwnFolder", "/app/storage/main.cpp",
                           "#include \"store/MyStore.h\"\n#include "
                           "\"app/common/Shared.h\"\n#include \"QNFTlib/base/Base.h\"\n",
                           ""},
                      Case{"ProgramIncludesAnotherProgram", "/app/storage/main.cpp",
                           "#include \"core/server/MyServer.h\"\n",
                           "app/storage/main.cpp:1: app/storage/ includes another program's "
                           "\"core/server/MyServer.h\""},
                      Case{"ProgramIncludesAnotherProgramByTopPath", "/app/storage/main.cpp",
                           "#include \"app/core/server/MyServer.h\"\n",
                           "(app/core/server/MyServer.h)"},
                      Case{"LibraryIncludesAProgram", "/lib/QNFTlib/base/Other.h",
                           "#include \"app/common/Shared.h\"\n",
                           "lib/QNFTlib/base/Other.h:1: lib/ includes \"app/common/Shared.h\""},
                      Case{"PlatformIncludesATestHelper", "/platform/board/Board.cpp",
                           "#include \"support/Helper.h\"\n",
                           "platform/ includes \"support/Helper.h\" (tests/support/Helper.h)"},
                      Case{"FoundationIncludesGraphics", "/lib/QNFTlib/drivers/Writer.cpp",
                           "#include \"graphics/GRCdisplay.h\"\n",
                           "lib/QNFTlib/drivers/Writer.cpp:1: lib/QNFTlib/ includes the later "
                           "library's \"graphics/GRCdisplay.h\" (lib/graphics/GRCdisplay.h)"},
                      Case{"FoundationIncludesWidgetsByTopPath", "/lib/QNFTlib/base/Other.h",
                           "#pragma once\n#include \"lib/widgets/WICctrlBase.h\"\n",
                           "lib/QNFTlib/base/Other.h:2: lib/QNFTlib/ includes the later library's "
                           "\"lib/widgets/WICctrlBase.h\""},
                      Case{"GraphicsIncludesWidgets", "/lib/graphics/GRCtext.cpp",
                           "#include \"../widgets/WICctrlBase.h\"\n",
                           "lib/graphics/GRCtext.cpp:1: lib/graphics/ includes the later "
                           "library's \"../widgets/WICctrlBase.h\" (lib/widgets/WICctrlBase.h)"},
                      Case{"LibrariesIncludeTheEarlierOnes", "/lib/widgets/WICbutton.h",
                           "#include \"QNFTlib/base/Base.h\"\n#include \"graphics/GRCdisplay.h\"\n"
                           "#include \"WICctrlBase.h\"\n",
                           ""},
                      Case{"LibrarySetsTheClock", "/lib/QNFTlib/time/Set.cpp",
                           "int f() { return settimeofday(0, 0); }\n",
                           "lib/QNFTlib/time/Set.cpp:1: settimeofday outside platform/"},
                      Case{"ProgramChangesAnInterface", "/app/core/Ifc.cpp",
                           "void f(int s, ifreq* r) { ioctl(s, SIOCSIFFLAGS, r); }\n",
                           "SIOCSIFFLAGS outside platform/"},
                      Case{"MemberCallsOfTheSameNameAreNotMachineCalls",
                           "/lib/QNFTlib/update/Layout.cpp",
                           "void Layout::reboot(int s) { platform_.reboot(s); }\nvoid reboot(int "
                           "seconds);\n// reboot( in a comment\n",
                           ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
