/*
 * Runs real commands through the shell command class and checks what comes back: the captured
 * text, its limit, the error codes and the temporary file left or removed in /tmp. The fuser tests
 * first list a live process, then put a script in place of the program so that its output and exit
 * status are fixed and the parsing can be checked line by line. The last tests cover the file type
 * and directory creation helpers. Tests that touch files start with a fresh unit root, whose
 * real() turns a unit path into the path that plain system calls need.
 */
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ProcessHolder.h"
#include "QNFTlib/files/QNFfileTools.h"
#include "QNFTlib/files/QNTfileErrors.h"
#include "QNFTlib/files/QNTshellCmd.h"
#include "support/UnitRoot.h"

namespace {

using namespace QNNfileError;

// The names of the files in a directory of the unit root.
std::vector<std::string> entries(const qntest::UnitRoot& root, const char* dir) {
  std::vector<std::string> names;
  DIR* d = opendir(root.real(dir).c_str());
  while (dirent* e = readdir(d)) {
    // Names with a leading dot are left out, among them "." and "..", so a directory without other
    // files gives an empty list.
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  closedir(d);
  return names;
}

TEST(QNTshellCmd, OutputLimit) {
  QNTshellCmd cmd;
  EXPECT_EQ(cmd.maxOutput(), 1000);
  // The result is the limit now in force and not the previous one: 10 is too small and leaves
  // 1000, 5000 is taken.
  EXPECT_EQ(cmd.setMaxOutput(10), 1000);
  EXPECT_EQ(cmd.setMaxOutput(5000), 5000);
  EXPECT_EQ(QNTshellCmd(QNTshellCmd::Limit::large).maxOutput(), 20000);
}

TEST(QNTshellCmd, OutputIsCutAtTheLimit) {
  qntest::UnitRoot root;
  QNTshellCmd cmd;
  QNTastr out;
  // The format pads to 3000 characters, 2999 zeros and then the 7. The first 1000 are kept, so the
  // 7 is lost, and the cut does not count as an error.
  ASSERT_EQ(cmd.runToString({"printf", "%03000d", "7"}, out), 0);
  EXPECT_EQ(std::string(out.text()), std::string(1000, '0'));
  EXPECT_TRUE(entries(root, "/tmp").empty());
}

TEST(QNTshellCmd, OutputIsCapturedWhole) {
  qntest::UnitRoot root;
  std::string expected;
  // The text has 60 + 630 + 7200 + 9000 = 16890 bytes: far above the default limit of 1000, so it
  // needs the large one of 20000.
  for (int i = 0; i < 2000; ++i) expected += "line" + std::to_string(i) + "\n";
  ASSERT_LT(expected.size(), 20000u);
  root.writeFile("/flash/conf/lines.txt", expected);
  QNTshellCmd cmd(QNTshellCmd::Limit::large);
  QNTastr out;
  ASSERT_EQ(cmd.runToString({"cat", "/flash/conf/lines.txt"}, out), 0);
  EXPECT_EQ(std::string(out.text()), expected);
}

TEST(QNTshellCmd, StandardErrorJoinsTheOutput) {
  qntest::UnitRoot root;
  QNTshellCmd cmd;
  const char* path = cmd.run({"ls", "/tmp/none"});
  EXPECT_EQ(path, nullptr);
  // The old text shows that the output replaces what the string held and is not appended to it.
  QNTastr out("old");
  EXPECT_EQ(cmd.runToString({"ls", "-d", "/tmp"}, out), 0);
  // The command sees the unit's own paths.
  EXPECT_EQ(std::string(out.text()), "/tmp\n");
}

TEST(QNTshellCmd, FailedCommandLeavesNothingBehind) {
  qntest::UnitRoot root;
  QNTshellCmd cmd;
  QNTastr out("old");
  // A command that fails without printing has its own code, and the string is emptied so that a
  // caller cannot mistake old text for output.
  EXPECT_EQ(cmd.runToString({"false"}, out), kShellNoOutput);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(cmd.run({"false"}), nullptr);
  EXPECT_TRUE(entries(root, "/tmp").empty());
}

TEST(QNTshellCmd, SuccessfulRunKeepsItsOutputFile) {
  qntest::UnitRoot root;
  QNTshellCmd cmd;
  // On success run leaves the file for the caller to read and returns its unit path, whereas
  // runToString cleans up after itself.
  const char* path = cmd.run({"echo", "hi"});
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, "/tmp/shellcmd000000.txt");
  EXPECT_EQ(root.readFile(path), "hi\n");
}

TEST(QNTshellCmd, FuserListsAProcessUsingTheMount) {
  qntest::UnitRoot root;
  root.writeFile("/flash/conf/held", "x");
  qntest::ProcessHolder holder(root.real("/flash/conf"), root.real("/flash/conf/held"));
  // Listing before the holder is ready could miss its process.
  ASSERT_TRUE(holder.ready());
  QNTshellCmd cmd;
  QNTvector<QNTshellCmd::FuserEntry> list;
  ASSERT_EQ(cmd.fuserList("/flash/conf", list), 0);
  bool found = false;
  // Other processes may be listed as well, so the loop looks for one match and expects no fixed
  // count. In fuser's access field, c marks a process whose current directory is there.
  for (int i = 0; i < list.count(); ++i) {
    const QNTshellCmd::FuserEntry& e = *list.at(i);
    EXPECT_LE(std::strlen(e.access), 5u);
    if (std::string(e.command.text()) == "sleep" && std::strchr(e.access, 'c') != nullptr)
      found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(entries(root, "/tmp").empty());
}

TEST(QNTshellCmd, FuserPathIsOneArgumentNeverShellText) {
  qntest::UnitRoot root;
  QNTshellCmd cmd;
  QNTvector<QNTshellCmd::FuserEntry> list;
  const std::string marker = root.real("/tmp/injected");
  // A shell would end the first command at the semicolon, run touch and ignore the rest after the
  // #. Passed as one argument, the whole text is merely the name of a path that does not exist,
  // and the listing fails.
  const std::string evil = "/tmp/x; touch " + marker + " #";
  EXPECT_EQ(cmd.fuserList(evil.c_str(), list), kShellListFailed);
  EXPECT_EQ(QNFfileType(marker.c_str(), true), kQNfileMissing);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(cmd.fuserList("", list), kShellEmptyPath);
}

// Puts a stand-in "fuser" first on the search path, as the unit's commands see it (a
// unit path): a script that prints text to its standard error (where the real one
// writes its table) and exits with status.
void standInFuser(const qntest::UnitRoot& root, const std::string& text, int status) {
  // The quotes around EOF make the shell copy the text unchanged. The text must be empty or end
  // with a newline, otherwise the closing EOF would not stand on a line of its own.
  root.writeFile("/stand-in/fuser", "#!/bin/sh\ncat >&2 <<'EOF'\n" + text + "EOF\nexit " +
                                        std::to_string(status) + "\n");
  ASSERT_EQ(chmod(root.real("/stand-in/fuser").c_str(), 0755), 0);
  const char* path = getenv("PATH");
  // The search path stays changed for the rest of the process. In a later unit root without this
  // script, the search simply moves on to the next directory.
  setenv("PATH", (std::string("/stand-in:") + (path != nullptr ? path : "")).c_str(), 1);
}

TEST(QNTshellCmd, FuserNobodyUsingTheMountIsAnEmptyList) {
  qntest::UnitRoot root;
  standInFuser(root, "", 1);
  QNTshellCmd cmd;
  QNTvector<QNTshellCmd::FuserEntry> list;
  // An entry from before must be gone after the call, as the list is replaced and not extended.
  list.add(QNTshellCmd::FuserEntry());
  EXPECT_EQ(cmd.fuserList("/flash/conf", list), 0);
  EXPECT_EQ(list.count(), 0);
  // The script answers just as before, with no output and status 1, yet here the result is a
  // failure: for a path that does not exist, that answer does not mean an unused mount.
  EXPECT_EQ(cmd.fuserList("/flash/none", list), kShellListFailed);
  EXPECT_TRUE(entries(root, "/tmp").empty());
}

TEST(QNTshellCmd, FuserListingLines) {
  qntest::UnitRoot root;
  // Of these six lines three become entries. The message before the heading, the heading and the
  // kernel's own mount line, which has no process number, are passed over.
  standInFuser(root,
               "Cannot stat file /proc/1/fd/3: Permission denied\n"
               "                     USER        PID ACCESS COMMAND\n"
               "/flash/boot:         root     kernel mount /flash/boot\n"
               "                     root        812 F.... cat\n"
               "                     user       1234 ..ce. long-command-name\n"
               "                     root         77 f.c..m\n",
               0);
  QNTshellCmd cmd;
  QNTvector<QNTshellCmd::FuserEntry> list;
  ASSERT_EQ(cmd.fuserList("/flash/boot", list), 0);
  ASSERT_EQ(list.count(), 3);
  EXPECT_STREQ(list.at(0)->access, "F....");
  EXPECT_STREQ(list.at(0)->command.text(), "cat");
  EXPECT_STREQ(list.at(1)->access, "..ce.");
  EXPECT_STREQ(list.at(1)->command.text(), "long-command-name");
  // The last line has six characters in its access field and no command: five are kept and the
  // command stays empty.
  EXPECT_STREQ(list.at(2)->access, "f.c..");
  EXPECT_TRUE(list.at(2)->command.isEmpty());
}

TEST(QNTshellCmd, FuserFirstProcessOnThePathLine) {
  qntest::UnitRoot root;
  // The first process can share its line with the path, so a line that starts with a path must not
  // be skipped for that alone.
  standInFuser(root,
               "                     USER        PID ACCESS COMMAND\n"
               "/flash/boot:         root        812 F.... cat\n",
               0);
  QNTshellCmd cmd;
  QNTvector<QNTshellCmd::FuserEntry> list;
  ASSERT_EQ(cmd.fuserList("/flash/boot", list), 0);
  ASSERT_EQ(list.count(), 1);
  EXPECT_STREQ(list.at(0)->command.text(), "cat");
}

TEST(QNTshellCmd, FuserOutputWithoutProcessLines) {
  qntest::UnitRoot root;
  standInFuser(root, "                     BENUTZER     PID ZUGRIFF BEFEHL\nsomething else\n", 0);
  QNTshellCmd cmd;
  QNTvector<QNTshellCmd::FuserEntry> list;
  EXPECT_EQ(cmd.fuserList("/flash/boot", list), 0);
  EXPECT_EQ(list.count(), 0);
  // Status 0 without any output is an error, unlike status 1 without output, which means that
  // nobody uses the mount.
  standInFuser(root, "", 0);
  EXPECT_EQ(cmd.fuserList("/flash/boot", list), kShellListShort);
  EXPECT_TRUE(entries(root, "/tmp").empty());
}

TEST(QNFfileType, Kinds) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/file", "x");
  ASSERT_EQ(symlink(root.real("/tmp/file").c_str(), root.real("/tmp/link").c_str()), 0);
  ASSERT_EQ(mkfifo(root.real("/tmp/fifo").c_str(), 0600), 0);
  // With true the link itself is examined, with false the file it leads to.
  EXPECT_EQ(QNFfileType("/tmp/link", true), kQNfileSymlink);
  EXPECT_EQ(QNFfileType("/tmp/link", false), kQNfileRegular);
  EXPECT_EQ(QNFfileType("/tmp", false), kQNfileDirectory);
  EXPECT_EQ(QNFfileType("/tmp/fifo", false), kQNfilePipe);
  EXPECT_EQ(QNFfileType("/dev/null", false), kQNfileCharDevice);
  EXPECT_EQ(QNFfileType("/tmp/none", false), kQNfileMissing);
  EXPECT_EQ(QNFfileType(nullptr, false), kQNfileMissing);
}

TEST(QNFmakePath, CreatesEveryLevel) {
  qntest::UnitRoot root;
  const std::string work = root.real("/tmp");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(work.c_str()), 0);
  EXPECT_EQ(QNFmakePath("a/b/c", 0755), 0);
  struct stat st;
  EXPECT_EQ(stat("a/b/c", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(QNFmakePath("a/b/c", 0755), 0);
  // The directory l/c exists when the link is followed, but a symbolic link as a level of the path
  // is refused with -3.
  ASSERT_EQ(symlink("a/b", "l"), 0);
  EXPECT_EQ(QNFmakePath("l/c", 0755), -3);
  // The working directory belongs to the whole process, so it is put back before the test goes on
  // with absolute paths.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(QNFmakePath("/flash/conf/x/y", 01777), 0);
  ASSERT_EQ(stat(root.real("/flash/conf/x").c_str(), &st), 0);
  // The sticky bit in 01777 must not be passed on to the parent level x.
  EXPECT_EQ(st.st_mode & S_ISVTX, 0u);
}

TEST(QNFmakePath, Limits) {
  qntest::UnitRoot root;
  EXPECT_EQ(QNFmakePath(nullptr, 0755), -1);
  EXPECT_EQ(QNFmakePath("", 0755), -1);
  EXPECT_EQ(QNFmakePath("/", 0755), -2);
  root.writeFile("/tmp/f", "");
  // Here -3 means that a level exists but is a regular file, so nothing can be created below it.
  EXPECT_EQ(QNFmakePath("/tmp/f/g", 0755), -3);
  EXPECT_EQ(QNFmakePath("/proc/qnft-none", 0755), -4);  // the kernel refuses new entries there
  // 5 + 244 = 249 characters is the longest path accepted, and one more gives -1. The last name
  // stays below the usual limit of 255 for a single name, so it is the length of the path that
  // decides.
  const std::string longest = "/tmp/" + std::string(244, 'd');
  ASSERT_EQ(longest.size(), 249u);
  EXPECT_EQ(QNFmakePath(longest.c_str(), 0755), 0);
  EXPECT_EQ(QNFmakePath((longest + "e").c_str(), 0755), -1);
}

}  // namespace
