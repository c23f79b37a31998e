// The rule for dump files that other processes name.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/files/QNFdumpTarget.h"
#include "support/UnitRoot.h"

namespace {

TEST(QNFdumpTargetTest, Rule) {
  qntest::UnitRoot root;
  std::filesystem::create_directories(root.real("/flash/conf/sub"));
  std::filesystem::create_directories(root.real("/tmp/dir"));
  std::filesystem::create_symlink("/etc", root.real("/tmp/out"));
  std::filesystem::create_symlink(root.real("/tmp/dir"), root.real("/flash/conf/in"));
  root.writeFile("/tmp/file", "x");
  std::filesystem::create_symlink(root.real("/tmp/file"), root.real("/tmp/file-link"));
  const std::string tmp = std::filesystem::canonical(root.real("/tmp")).string();
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"/tmp/logger2.txt.gz", tmp + "/logger2.txt.gz"},
      {"/tmp/file", tmp + "/file"},
      {"/tmp/dir/new", tmp + "/dir/new"},
      {"/flash/conf/sub/x",
       std::filesystem::canonical(root.real("/flash/conf/sub")).string() + "/x"},
      {"/tmp", ""},
      {"/tmp/", ""},
      {"/tmp/dir", ""},
      {"/tmp/file-link", ""},
      {"/tmp/out/passwd", ""},
      {"/flash/conf/in/x", ""},
      {"/tmp/../etc/x", ""},
      {"/tmp/./x", ""},
      {"/tmp//x", ""},
      {"/tmp/.", ""},
      {"tmp/x", ""},
      {"/tmpx/y", ""},
      {"/etc/passwd", ""},
      {"/flash/config/x", ""},
      {"", ""},
      {"/tmp/missing/x", ""},
      {"/tmp/" + std::string(1020, 'a'), ""},
      {std::string("/tmp/a\0b", 8), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, QNFresolveDumpTarget(c.name));
  }
}

}  // namespace
