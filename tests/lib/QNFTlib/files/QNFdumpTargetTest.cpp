// The rule for dump files that other processes name.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/files/QNFdumpTarget.h"
#include "support/UnitRoot.h"

namespace {

// The function returns the resolved path of a permitted dump target and an empty string for a
// refused one, so one string comparison covers both the decision and the resolution.
TEST(QNFdumpTargetTest, Rule) {
  qntest::UnitRoot root;
  std::filesystem::create_directories(root.real("/flash/conf/sub"));
  std::filesystem::create_directories(root.real("/tmp/dir"));
  // With this link "/tmp/out/passwd" reads like a file in /tmp but lies in /etc.
  std::filesystem::create_symlink("/etc", root.real("/tmp/out"));
  // A link out of the settings folder: even a permitted dump name is refused when reached through
  // it.
  std::filesystem::create_symlink(root.real("/tmp/dir"), root.real("/flash/conf/in"));
  root.writeFile("/tmp/file", "x");
  std::filesystem::create_symlink(root.real("/tmp/file"), root.real("/tmp/file-link"));
  // Exists already, like /tmp/file, but bears a dump's name and may therefore be written again.
  root.writeFile("/tmp/telephony.log.gz", "an earlier archive's dump");
  root.writeFile("/flash/conf/dovuvez.conf", "settings");
  // Here the name is a permitted one, but it belongs to a link to a directory, which must decide.
  std::filesystem::create_symlink(root.real("/tmp/dir"), root.real("/tmp/logger2.txt.gz"));
  // Accepted paths come back resolved, so the expected ones start from the resolved folders, which
  // have to exist by now.
  const std::string tmp = std::filesystem::canonical(root.real("/tmp")).string();
  const std::string conf = std::filesystem::canonical(root.real("/flash/conf")).string();
  struct Case {
    // A std::string keeps the embedded NUL of the 8 byte case. As a C string it would end at
    // "/tmp/a", an ordinary new file in /tmp.
    std::string name;
    std::string expected;
  } cases[] = {
      // New files in /tmp, and the log archive's dumps again.
      {"/tmp/logger2.txt.gz", ""},
      {"/tmp/new.gz", tmp + "/new.gz"},
      {"/tmp/telephony.log.gz", tmp + "/telephony.log.gz"},
      {"/tmp/dir/new", tmp + "/dir/new"},
      // The hub's shutdown dumps beside the settings, and nothing else there.
      {"/flash/conf/telephonyReboot.log.gz", conf + "/telephonyReboot.log.gz"},
      {"/flash/conf/telephonyCrash.log.gz", conf + "/telephonyCrash.log.gz"},
      {"/flash/conf/loggerReboot.txt.gz", conf + "/loggerReboot.txt.gz"},
      {"/flash/conf/loggercrash.txt.gz", conf + "/loggercrash.txt.gz"},
      {"/flash/conf/dovuvez.conf", ""},
      {"/flash/conf/buddies2.conf", ""},
      {"/flash/conf/loggerReboot.txt", ""},
      {"/flash/conf/new.gz", ""},
      {"/flash/conf/sub/x", ""},
      {"/flash/conf/sub/loggerReboot.txt.gz", ""},
      {"/flash/conf/in/telephonyCrash.log.gz", ""},
      // Other programs' files in /tmp, and whatever is no regular file.
      {"/tmp/file", ""},
      {"/tmp/dir/telephony.log.gz", tmp + "/dir/telephony.log.gz"},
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
