// File names split into directory, name and extension, and the numbered device scan.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/files/QNTnumberedDevices.h"
#include "QNFTlib/files/QNTpathName.h"
#include "support/UnitRoot.h"

namespace {

// Keeps a part that is absent apart from one that is present but empty.
std::string text(const QNTstr& s) { return s.isNull() ? "<null>" : s.cstr(); }

// The extension follows the last dot, unless nothing but dots stands before it or nothing stands
// after it: "e...f" gives "e.." and "f", while "...b" and "a." stay whole. Without conversion a
// backslash is an ordinary character of the name, so no directory is split off.
TEST(QNTpathNameTest, Split) {
  struct Case {
    const char* path;
    bool convert;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"\\p\\a.c", true, "/p", "a", "c"},
      {"\\p\\.b", true, "/p", ".b", "<null>"},
      {"\\p\\...b", true, "/p", "...b", "<null>"},
      {"a.b\\c.d\\e...f", true, "a.b/c.d", "e..", "f"},
      {"\\p\\a.", true, "/p", "a.", "<null>"},
      {"/x.tar.gz", false, "/", "x.tar", "gz"},
      {"plain", false, "<null>", "plain", "<null>"},
      {"\\p\\a.c", false, "<null>", "\\p\\a", "c"},
      {"", true, "<null>", "<null>", "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const QNTpathName p(c.path, c.convert);
    EXPECT_EQ(c.dir, text(p.directory()));
    EXPECT_EQ(c.name, text(p.name()));
    EXPECT_EQ(c.ext, text(p.extension()));
  }
}

TEST(QNTpathNameTest, PuttingTogether) {
  QNTpathName p("/tmp/log.txt");
  EXPECT_EQ("log.txt", text(p.fileName()));
  EXPECT_EQ("/tmp/log.txt", text(p.fullPath()));
  p.setExtension("");
  EXPECT_EQ("/tmp/log", text(p.fullPath()));
  // Leading dots of the new extension are dropped, so just one joins it to the name; the empty
  // text above removed the extension together with its dot.
  p.setExtension("..gz");
  EXPECT_EQ("/tmp/log.gz", text(p.fullPath()));
  p.appendDirectory("/sub/");
  EXPECT_EQ("/tmp/sub/log.gz", text(p.fullPath()));
  QNTpathName root("/a");
  EXPECT_EQ("/a", text(root.fullPath()));
  QNTpathName bare("name");
  // Joining a directory to a bare name yields an absolute path.
  bare.appendDirectory("d");
  EXPECT_EQ("/d/name", text(bare.fullPath()));
}

TEST(QNTnumberedDevicesTest, ScanFindsTheNumberedNodes) {
  qntest::UnitRoot root;
  root.writeFile("/dev/ttyX1", "");
  root.writeFile("/dev/ttyX3", "");
  // Lies outside the numbers scanned, so it affects neither the count nor last().
  root.writeFile("/dev/ttyX128", "");
  // A link whose target does not exist still counts as a node, which makes 5 the last number.
  std::filesystem::create_symlink("/nowhere", root.real("/dev/ttyX5"));
  QNTnumberedDevices d;
  EXPECT_EQ(3, d.scan("/dev/ttyX"));
  EXPECT_FALSE(d.baseExists());
  EXPECT_EQ(1, d.first());
  EXPECT_EQ(5, d.last());
  EXPECT_TRUE(d.has(1));
  EXPECT_FALSE(d.has(2));
  EXPECT_TRUE(d.has(5));
  EXPECT_FALSE(d.has(200));
  EXPECT_FALSE(d.has(-1));
  QNTstr name;
  EXPECT_EQ(0, d.nameIfPresent(2, name));
  EXPECT_EQ(1, d.nameIfPresent(3, name));
  EXPECT_EQ("/dev/ttyX3", text(name));
  QNTlist2<QNTstr> names;
  d.list(names);
  EXPECT_EQ(3, names.count());
  // The node without a number is reported by baseExists() alone and leaves the count at 3.
  root.writeFile("/dev/ttyX", "");
  EXPECT_EQ(3, d.scan("/dev/ttyX"));
  EXPECT_TRUE(d.baseExists());
  d.clear();
  EXPECT_EQ(0, d.count());
  EXPECT_EQ(-1, d.first());
}

TEST(QNTnumberedDevicesTest, RescanGoesThroughTheBlockDevices) {
  qntest::UnitRoot root;
  QNTnumberedDevices d;
  // A device that is not there gives a positive result, in contrast to the 0 below.
  EXPECT_GT(0, d.rescanPartitions("/dev/nothing", 0));
  root.writeFile("/dev/sdq", std::string(512, '\0'));
  root.writeFile("/dev/sdq1", "");
  const int result = d.rescanPartitions("/dev/sdq", 0);
  EXPECT_EQ(0, result);
  bool recorded = false;
  // The result 0 alone would not show that the device was reached, so the root's recorded actions
  // must name it.
  for (const std::string& a : root.actions()) recorded |= a.find("/dev/sdq") != std::string::npos;
  EXPECT_TRUE(recorded);
}

}  // namespace
