// The boundary check of the test command (includes, machine calls, test fixtures, copies
// of system-variable ids and of call states), run on small trees made by the test.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/UnitRoot.h"

namespace {

// One row is one file added to the base tree that the test body writes. The base tree breaks no
// rule by itself, as the rows with an empty `expected` show, so a reported finding comes from the
// row's own file.
struct Case {
  // Becomes the last part of the gtest name through the lambda at the end of the table, so it may
  // hold only letters, digits and underscores and must differ from the other rows' names.
  const char* name;
  const char* file;      // a unit path inside the scratch tree
  const char* content;   // the file's text
  const char* expected;  // a piece of the report, or "" when the tree keeps the rules
};

// Holds no state of its own: each row builds a new tree in the test body, so one row's file can't
// reach another row.
class BoundaryCheck : public ::testing::TestWithParam<Case> {};

// Runs the script from the source tree with the scratch tree's path as its one argument, and hands
// back the report while the exit status goes to `status`. QN_SOURCE_DIR has to be a string
// literal, since it is joined to the script's path by literal concatenation.
std::string runCheck(const qntest::UnitRoot& tree, int* status) {
  return qntest::commandOutput(
      {"python3", QN_SOURCE_DIR "/scripts/check-boundaries.py", tree.path()}, status, {}, true);
}

TEST_P(BoundaryCheck, ReportsTheBrokenRuleWithItsInclude) {
  const Case& c = GetParam();
  qntest::UnitRoot tree;
  // These headers are the targets of the rows' includes. The expected reports give the path an
  // include leads to as well as its spelling: "core/server/MyServer.h" and
  // "app/core/server/MyServer.h" both lead to the header written here, so moving it means changing
  // those rows.
  tree.writeFile("/app/common/Shared.h", "#pragma once\n");
  tree.writeFile("/app/core/server/MyServer.h", "#pragma once\n");
  tree.writeFile("/app/storage/store/MyStore.h",
                 "#pragma once\n#include \"app/common/Shared.h\"\n");
  // The three libraries have an order: QNFTlib, then graphics, then widgets. The includes written
  // here point to an earlier library, which is allowed; the rows add includes that point the other
  // way, by plain, top and relative paths.
  tree.writeFile("/lib/QNFTlib/base/Base.h", "#pragma once\n");
  tree.writeFile("/lib/graphics/GRCdisplay.h", "#pragma once\n#include \"QNFTlib/base/Base.h\"\n");
  tree.writeFile("/lib/widgets/WICctrlBase.h",
                 "#pragma once\n#include \"graphics/GRCdisplay.h\"\n");
  // Two parts of one program, with base below handler. The rows add frame above both: frame may
  // include handler and base, base may not include handler, and the program's own main.cpp may
  // include any part.
  tree.writeFile("/app/telephony/base/Clock.h", "#pragma once\n");
  tree.writeFile("/app/telephony/handler/Hdlr.h", "#pragma once\n");
  tree.writeFile("/tests/support/Helper.h", "#pragma once\n");
  // The two fixtures lie in sibling test folders. A test in tests/app/storage/ may include the
  // first but not the second, while the helper in tests/support/ is open to both.
  tree.writeFile("/tests/app/storage/StoreFixture.h", "#pragma once\n");
  tree.writeFile("/tests/app/telephony/LogCollector.h", "#pragma once\n");
  // The ids that constants elsewhere are compared with. A copy needs both the value and the name
  // to match, and the name is matched loosely: kAutoAnswer = 17 matches AUTOANSWER, and kPpInput_
  // = 30 matches sPPINPUT in spite of the prefix, case and underscore. kRetrySeconds = 17 and
  // kSoundsOff = 2 share only a value with the table and are no copies. The comment behind kSounds
  // must not hide that entry, as a row expects kSounds = 18 to be found.
  tree.writeFile("/app/common/SysvarTable.h",
                 "namespace QNNsysvar {\nenum : int32_t {\n  DEVNAME = 2,\n  AUTOANSWER = 17,\n"
                 "  sPPINPUT = 30,\n  TLXMT = 46,\n  kSounds = 18,  // the sounds mask\n};\n}\n");
  // The call states, with a second enum after them that must not count as states: kNone = 12 has
  // the value of kIdle, yet a row expects a constant kNone = 12 to pass. Names match here with
  // some freedom too, so kDisconnectAccepted = 9 is a copy of kDiscAccepted and kStateIdle = 12
  // one of kIdle, but kGaugeIdle = 12 is not, and neither is kConnected = 2, whose value differs
  // from 11.
  tree.writeFile("/app/common/CallStatus.h",
                 "namespace QNNcallState {\nenum : uint32_t {\n  kCallRingingOut = 6,\n"
                 "  kDiscAccepted = 9,\n  kConnected = 11,\n  kIdle = 12,\n};\n}  // namespace "
                 "QNNcallState\nnamespace QNNdiscCause {\nenum : uint32_t {\n  kNone = 12,\n};\n}"
                 "  // namespace QNNdiscCause\n");
  // The same call that a row reports in lib/ is allowed here, so each row that expects a kept tree
  // also checks the exemption of platform/.
  tree.writeFile("/platform/system/Clock.cpp",
                 "int set() { return ::settimeofday(nullptr, nullptr); }\n");
  tree.writeFile(c.file, c.content);
  // Starts at a value that neither branch below accepts, so a status that was never set fails the
  // test.
  int status = -1;
  const std::string report = runCheck(tree, &status);
  // The empty string needs its own branch, because find("") succeeds in any report and would prove
  // nothing.
  if (*c.expected == '\0') {
    EXPECT_EQ(0, status) << report;
    EXPECT_NE(report.find("include boundaries: kept"), std::string::npos) << report;
  } else {
    // Python also ends with status 1 on an uncaught exception, so the status counts only together
    // with the text checked next.
    EXPECT_EQ(1, status) << report;
    // Looks for one piece and ignores what else is reported. A row whose file holds several
    // constants, such as the one with kDisconnectAccepted, kCallIdle and kRinging, therefore
    // proves only the finding it names.
    EXPECT_NE(report.find(c.expected), std::string::npos) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BoundaryCheck,
    ::testing::Values(
        Case{"ProgramIncludesCommonAndItsOwnFolder", "/app/storage/main.cpp",
             "#include \"store/MyStore.h\"\n#include "
             "\"app/common/Shared.h\"\n#include \"QNFTlib/base/Base.h\"\n",
             ""},
        Case{"ProgramIncludesAnotherProgram", "/app/storage/main.cpp",
             "#include \"core/server/MyServer.h\"\n",
             "app/storage/main.cpp:1: app/storage/ includes another program's "
             "\"core/server/MyServer.h\""},
        Case{"ProgramIncludesAnotherProgramByTopPath", "/app/storage/main.cpp",
             "#include \"app/core/server/MyServer.h\"\n", "(app/core/server/MyServer.h)"},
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
        Case{"TestIncludesTheSupportAndItsOwnFolder", "/tests/app/storage/StoreTest.cpp",
             "#include \"support/Helper.h\"\n#include \"StoreFixture.h\"\n", ""},
        Case{"TestIncludesAnotherTestFoldersFixture", "/tests/app/storage/StoreTest.cpp",
             "#include \"../telephony/LogCollector.h\"\n",
             "tests/app/storage/StoreTest.cpp:1: tests/app/storage/ includes the fixture "
             "\"../telephony/LogCollector.h\" of another test folder "
             "(tests/app/telephony/LogCollector.h)"},
        Case{"APartIncludesThePartsBelowIt", "/app/telephony/frame/Frame.cpp",
             "#include \"app/telephony/handler/Hdlr.h\"\n#include \"app/telephony/base/Clock.h\"\n",
             ""},
        Case{"APartIncludesAPartAboveIt", "/app/telephony/base/Timer.cpp",
             "#include \"app/telephony/handler/Hdlr.h\"\n",
             "app/telephony/base/Timer.cpp:1: app/telephony/base/ includes the higher part's "
             "\"app/telephony/handler/Hdlr.h\" (app/telephony/handler/Hdlr.h)"},
        Case{"TheProgramsMainIncludesEveryPart", "/app/telephony/main.cpp",
             "#include \"app/telephony/handler/Hdlr.h\"\n", ""},
        Case{"ProgramRestatesAVariableId", "/app/telephony/engine/Client.cpp",
             "constexpr int32_t kAutoAnswer = 17;\n",
             "app/telephony/engine/Client.cpp:1: kAutoAnswer = 17 restates a "
             "system-variable id"},
        Case{"AnEnumOfVariableIdsIsACopy", "/app/hardware/hw/Client.cpp",
             "enum : int32_t {\n  kDevName = 2,\n  kPpInput_ = 30,\n};\n",
             "app/hardware/hw/Client.cpp:3: kPpInput_ = 30 restates"},
        Case{"ConstantsOfOneLineAreEachChecked", "/app/hardware/hw/Tl.h",
             "constexpr int kOther = 5, kVarXmt = 46, kSounds = 18;\n", "kSounds = 18 restates"},
        Case{"TheTableFolderMayNameIds", "/app/common/Codes.h", "constexpr int kAutoAnswer = 17;\n",
             ""},
        Case{"ASameValueUnderAnotherNameIsNoCopy", "/app/core/server/Timing.cpp",
             "constexpr int kRetrySeconds = 17;\nconstexpr int kSoundsOff = 2;\n", ""},
        Case{"NamingThroughTheTableIsNoCopy", "/app/core/server/Vars.cpp",
             "int f(int id) { return id == QNNsysvar::AUTOANSWER ? 1 : 0; }\n", ""},
        Case{"ProgramRestatesACallState", "/app/ui/desktop/Status.cpp",
             "constexpr int32_t kConnected = 11;\n",
             "app/ui/desktop/Status.cpp:1: kConnected = 11 restates a call state"},
        Case{"AShortenedOrPrefixedCallStateIsACopy", "/app/html/client/Client.cpp",
             "constexpr uint32_t kOther = 3, kDisconnectAccepted = 9;\n"
             "static constexpr uint32_t kCallIdle = 12;\nconstexpr int kRinging = 6;\n",
             "kDisconnectAccepted = 9 restates a call state"},
        Case{"ACallStateWithAPrefixIsACopy", "/app/hardware/hw/Port.h",
             "  static constexpr uint32_t kStateIdle = 12;\n",
             "app/hardware/hw/Port.h:1: kStateIdle = 12 restates a call state"},
        Case{"OtherWordsBesideAStateNameAreNoCopy", "/app/ui/desktop/Wifi.cpp",
             "constexpr int32_t kIdleGauge = 12;\nconstexpr int32_t kGaugeIdle = 12;\n"
             "constexpr int kNone = 12;\nconstexpr int kConnected = 2;\n",
             ""},
        Case{"NamingThroughTheCallStateTableIsNoCopy", "/app/core/server/Calls.cpp",
             "constexpr uint32_t kAttach = QNNcallState::kIdle;\n", ""},
        Case{"MemberCallsOfTheSameNameAreNotMachineCalls", "/lib/QNFTlib/update/Layout.cpp",
             "void Layout::reboot(int s) { platform_.reboot(s); }\nvoid reboot(int "
             "seconds);\n// reboot( in a comment\n",
             ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
