// The check of the test command that the architecture document names every library
// module, every program folder and every part of a split program, run on small trees
// made by the test.
#include <string>

#include <gtest/gtest.h>

#include "support/UnitRoot.h"

namespace {

// `source` stands last and has a default, so rows that need no source file can end at the status.
struct Case {
  const char* name;
  // The folder comes into being through a CMakeLists.txt written into it. That is enough for a
  // library module or a program to be missed in the document, but app/telephony/doc, which holds
  // nothing else, passes unnamed in the row that uses it.
  const char* folder;    // a folder made in the scratch tree ("" for none)
  const char* document;  // the document's text
  const char* expected;  // a piece of the report
  int status;
  const char* source = "";  // a source file made in the scratch tree ("" for none)
};

// Names both library modules and the one program of the base tree. The "Data flow" heading ends
// the Libraries section, so the section is also read when another one follows it.
constexpr const char* kNamesAll =
    "# Architecture\n## Processes\n- `core` (`app/core/`): the hub.\n## Libraries\n"
    "- base: the clock. net: sockets.\n## Data flow\nnothing\n";

class MapCheck : public ::testing::TestWithParam<Case> {};

TEST_P(MapCheck, ReportsTheFolderTheDocumentLeavesOut) {
  const Case& c = GetParam();
  qntest::UnitRoot tree;
  // The documents in the rows name these two modules and this program, so a finding is about what
  // the row adds.
  tree.writeFile("/lib/QNFTlib/base/QNFtickUs.h", "#pragma once\n");
  tree.writeFile("/lib/QNFTlib/net/QNTudpSocket.h", "#pragma once\n");
  tree.writeFile("/app/core/main.cpp", "int main() { return 0; }\n");
  if (*c.folder != '\0') tree.writeFile(std::string(c.folder) + "/CMakeLists.txt", "\n");
  if (*c.source != '\0') tree.writeFile(c.source, "#pragma once\n");
  // An empty text writes no file at all, which makes the row for the missing document.
  if (*c.document != '\0') tree.writeFile("/docs/architecture.md", c.document);
  int status = -1;
  const std::string report = qntest::commandOutput(
      {"python3", QN_SOURCE_DIR "/scripts/check-map.py", tree.path()}, &status, {}, true);
  EXPECT_EQ(c.status, status) << report;
  EXPECT_NE(report.find(c.expected), std::string::npos) << report;
}

// A module must stand in the Libraries section as a word of its own: "ring:" under Processes
// doesn't count, nor does the end of "string:". A part of app/telephony/ needs its full path, so
// `frame/` alone is reported, while app/core/server/ passes with `server/` because that program
// isn't split.
INSTANTIATE_TEST_SUITE_P(
    Rules, MapCheck,
    ::testing::Values(
        Case{"EveryFolderNamed", "", kNamesAll, "architecture map: every folder named", 0},
        Case{"ANewLibraryModule", "/lib/QNFTlib/ring", kNamesAll,
             "the library module lib/QNFTlib/ring/ is not named in the Libraries section", 1},
        Case{"ANewProgram", "/app/renewer", kNamesAll, "the folder app/renewer/ is not named", 1},
        Case{"AModuleNamedOnlyOutsideTheLibrariesSection", "/lib/QNFTlib/ring",
             "## Processes\n`app/core/` keeps a ring: of records.\n## Libraries\n- base: clock. "
             "net: sockets.\n",
             "lib/QNFTlib/ring/ is not named", 1},
        Case{"AModuleWordInsideAnotherIsNoName", "/lib/QNFTlib/ring",
             "## Processes\n`app/core/`\n## Libraries\n- base: clock. net: sockets, "
             "string: texts.\n",
             "lib/QNFTlib/ring/ is not named", 1},
        Case{"NoDocument", "", "", "docs/architecture.md: missing", 1},
        Case{"APartOfASplitProgram", "",
             "## Processes\n`app/core/`, `app/telephony/` in parts: `frame/`.\n## Libraries\n"
             "- base: clock. net: sockets.\n",
             "the part app/telephony/frame/ is not named (as app/telephony/frame/)", 1,
             "/app/telephony/frame/MyTelephony.h"},
        Case{"APartNamedByItsPath", "/app/telephony/doc",
             "## Processes\n`app/core/`, `app/telephony/`: app/telephony/frame/ holds the "
             "frame.\n## Libraries\n- base: clock. net: sockets.\n",
             "architecture map: every folder named", 0, "/app/telephony/frame/MyTelephony.h"},
        Case{"AFolderOfAnUnsplitProgram", "",
             "## Processes\n`app/core/` and its `server/`.\n## Libraries\n- base: clock. "
             "net: sockets.\n",
             "architecture map: every folder named", 0, "/app/core/server/MyServer.h"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
