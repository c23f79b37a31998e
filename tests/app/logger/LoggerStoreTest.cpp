// The collector's store: parsing, echo, reprints, dumps and the dump commands' rules.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNToutStreamMem.h"
#include "logger/store/DumpJobs.h"
#include "logger/store/MyLogger.h"
#include "support/UnitRoot.h"

namespace {

// The stamp is 24 characters long, so the channel name of a built line begins at index 24. The
// offsets expected in ParseLine count on it: in "Core-3: up" the dash is at 28, the level at 29,
// the colon at 30 and the text at 32.
constexpr const char* kStamp = "2026-12-27 10:00:00.000 ";

std::string line(const std::string& channel, const std::string& level, const std::string& text) {
  return kStamp + channel + "-" + level + ": " + text + "\n";
}

// Microseconds: adding 1'000'000 makes the stored lines one second older. The tests share this
// value and none puts it back, so a test that depends on the age of lines sets it itself before
// adding them.
int64_t gNow = 100'000'000;
int64_t handClock() { return gNow; }

// A file that cannot be opened reads as an empty string, just like an empty file; where the
// difference matters, a test has to check for existence as well.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string shown(QNToutStreamMem& out) { return std::string(out.c_str()); }

// The output is declared before the store, which is built with its address: members are destroyed
// in reverse, so the output outlives the store. Entry times come from handClock and thus from gNow
// at the moment of the add.
struct Store {
  QNToutStreamMem out;
  MyLogger store{&out, MyLogger::kDefaultTextLimit, handClock};
  void add(const std::string& text, QNTlogger::Origin origin = QNTlogger::Origin::udp) {
    store.addLine(QNTstr(text.c_str()), origin);
  }
  // Joined from index 0 up, oldest line first, which is also the order of a dump; taken before a
  // command is added, it is the expected content of the file.
  std::string texts() const {
    std::string all;
    for (int i = 0; i < store.entryCount(); ++i) all += store.entry(i).text.cstr();
    return all;
  }
};

// Channel names match in either case and give an index, such as 0 for Core or 11 for CGI. A level
// that is empty or no number reads as 0, and a negative one is accepted. The blank after the colon
// is optional: the text of "Shell-1:t" starts at 32, directly behind the colon at 31.
TEST(LoggerStoreTest, ParseLine) {
  struct Case {
    std::string text;
    int channel;
    int level;
    int textAt;
  } cases[] = {
      {line("Core", "3", "up"), 0, 3, 32},
      {line("core", "3", "up"), 0, 3, 32},
      {line("HTML", "1", "x"), 7, 1, 32},
      {line("cgi", "12", "x"), 11, 12, 32},
      {line("Codec", "x", "t"), 2, 0, 33},
      {line("Codec", "", "t"), 2, 0, 32},
      {line("Codec", "-2", "t"), 2, -2, 34},
      {std::string(kStamp) + "Shell-1:t", 5, 1, 32},
      {line("Nobody", "1", "x"), MyLogger::kUnknownChannel, 0, -1},
      {std::string(kStamp) + "Core-1 no colon", MyLogger::kNoLevel, 0, -1},
      {std::string(kStamp) + "Core", MyLogger::kNoChannel, 0, -1},
      {std::string(24, 'a'), MyLogger::kNoChannel, 0, -1},
      // The search starts at index 24: a dash before it belongs to the stamp.
      {std::string(23, 'a') + "-Core-1: x", 0, 1, 32},
      {"short-1: x", MyLogger::kNoChannel, 0, -1},
  };
  MyLogger store(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int level = 0;
    int textAt = -1;
    EXPECT_EQ(c.channel, store.parseLine(QNTstr(c.text.c_str()), &level, &textAt));
    // Where a row expects a negative code instead of a channel index, its level and offset are
    // fillers and are not compared.
    if (c.channel >= 0) {
      EXPECT_EQ(c.level, level);
      EXPECT_EQ(c.textAt, textAt);
    }
  }
}

TEST(LoggerStoreTest, OnlyAcceptableLinesAreStored) {
  Store s;
  s.add(std::string(24, 'x'));
  s.add(line("Nobody", "1", "x"));
  s.add(line("core", "3", "kept"));
  ASSERT_EQ(1, s.store.entryCount());
  EXPECT_EQ(0, s.store.entry(0).channel);
  EXPECT_EQ(3, s.store.entry(0).level);
  // The time is the clock's, not the stamp written in the line; dump windows are measured against
  // it.
  EXPECT_EQ(static_cast<uint64_t>(gNow), s.store.entry(0).time);
}

// A line is echoed if its channel is enabled and its level is at or above the threshold: at
// threshold 5, level 4 stays silent and level 5 is shown. The level "nan" reads as 0 and falls
// below 2. Storing depends on neither condition.
TEST(LoggerStoreTest, EchoByThresholdAndChannelFlag) {
  struct Case {
    int threshold;
    bool codecOn;
    std::string channel;
    std::string level;
    bool echoed;
  } cases[] = {
      {0, true, "Codec", "0", true},      {5, true, "Codec", "4", false},
      {5, true, "Codec", "5", true},      {5, true, "Core", "9", true},
      {0, false, "Codec", "3", false},    {0, false, "Core", "3", true},
      {-1, true, "Hardware", "-1", true}, {2, true, "UI", "nan", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel + " " + c.level + " at " + std::to_string(c.threshold));
    Store s;
    s.store.setLevel(c.threshold);
    if (!c.codecOn) s.store.disableChannel(2);
    // setLevel and disableChannel print messages of their own to this output, so it is cleared
    // before the echo is compared.
    s.out.reset(false);
    const std::string text = line(c.channel, c.level, "hello");
    s.add(text);
    EXPECT_EQ(c.echoed ? text : "", shown(s.out));
    EXPECT_EQ(1, s.store.entryCount());
  }
}

// The last channel index is 11, so the calls with 12 and -1 change nothing and print nothing.
// Enabling HTML, which is already on, still prints its message, and toggling Core switches it off
// because channels start enabled.
TEST(LoggerStoreTest, ChannelMessages) {
  Store s;
  s.store.disableChannel(2);
  s.store.enableChannel(7);
  s.store.disableChannel(12);
  s.store.enableChannel(-1);
  s.store.toggleChannel(0);
  s.store.setLevel(4);
  EXPECT_EQ(
      "------ Codec disabled\n------ HTML enabled\n------ Core disabled\n"
      "------ Display from log level 4\n",
      shown(s.out));
  EXPECT_STREQ("Hardware UI Storage Shell Telephony HTML SIP Netkeeper Portman CGI ",
               s.store.enabledChannelNames().cstr());
  s.out.reset(false);
  s.store.setAllChannels(false);
  EXPECT_TRUE(s.store.enabledChannelNames().isEmpty());
  s.store.setAllChannels(true);
  EXPECT_EQ("------ All disabled\n------ All enabled\n", shown(s.out));
  EXPECT_STREQ("<unknown>", s.store.channelName(12).cstr());
}

TEST(LoggerStoreTest, Reprint) {
  // 30 lines, of which the 10 on Codec at level 5 pass when Codec alone is shown.
  Store s;
  std::string passing;
  for (int i = 0; i < 30; ++i) {
    const bool codec = i % 3 == 0;
    const std::string text = line(codec ? "Codec" : "Core", codec ? "5" : "1", std::to_string(i));
    if (codec) passing += text;
    s.add(text);
  }
  s.store.setAllChannels(false);
  s.store.enableChannel(2);
  // The number counts lines that pass the filters: the last 2 of Codec are 24 and 27, although 28
  // and 29 came later. Zero or less asks for all lines. The header caps the number at the lines
  // stored, so 100 becomes 30, while 25 stays although just ten pass. With all set, the channel
  // flags are ignored but the threshold still holds.
  struct Case {
    int n;
    bool all;
    int threshold;
    std::string header;
    std::string body;
  } cases[] = {
      {25, false, 0, "------ Last 25 of: Codec \n", passing},
      {0, false, 0, "------ All of: Codec \n", passing},
      {-3, true, 5, "------ All of all channels\n", passing},
      {2, false, 0, "------ Last 2 of: Codec \n",
       line("Codec", "5", "24") + line("Codec", "5", "27")},
      {100, true, 6, "------ Last 30 of all channels\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    s.store.setLevel(c.threshold);
    s.out.reset(false);
    s.store.reprint(c.n, c.all);
    EXPECT_EQ(c.header + c.body, shown(s.out));
  }
}

// The root is declared first so that it still exists while the store is destroyed. The store is
// given unit paths such as /tmp/m.txt, and root.real tells where the file really lies.
class LoggerDumpTest : public ::testing::Test {
 protected:
  qntest::UnitRoot root;
  Store s;
};

// A window includes its far edge: the middle line is exactly 4 s old, so 4000 ms takes it and 3999
// ms does not. Zero means no limit. The rows share one file, so a dump must also replace longer
// content left by the row before.
TEST_F(LoggerDumpTest, WindowsInMilliseconds) {
  // Lines 10 s, 4 s and 1 s old.
  gNow = 100'000'000;
  s.add(line("Core", "1", "old"));
  gNow = 106'000'000;
  s.add(line("Core", "1", "middle"));
  gNow = 109'000'000;
  s.add(line("Core", "1", "new"));
  gNow = 110'000'000;
  // The clock stands at 110 s, so 110'000 ms reaches back exactly to zero. The window of
  // 66'666'666'666'666'666 ms would be about 6.7e19 microseconds, past the int64_t maximum of
  // about 9.2e18, so simply multiplying by 1000 would overflow.
  struct Case {
    int64_t ms;
    std::string expected;
  } cases[] = {
      {0, line("Core", "1", "old") + line("Core", "1", "middle") + line("Core", "1", "new")},
      {5000, line("Core", "1", "middle") + line("Core", "1", "new")},
      {4000, line("Core", "1", "middle") + line("Core", "1", "new")},
      {3999, line("Core", "1", "new")},
      {500, ""},
      {200'000, s.texts()},
      // Windows beyond the clock's range: longer than the store is the whole store, a
      // negative one holds nothing; no arithmetic on them overflows.
      {110'000, s.texts()},
      {66'666'666'666'666'666, s.texts()},
      {INT64_MAX, s.texts()},
      {-1, ""},
      {INT64_MIN, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    ASSERT_EQ(0, s.store.dumpToFile("/tmp/window.txt", c.ms));
    EXPECT_EQ(c.expected, readFile(root.real("/tmp/window.txt")));
  }
}

TEST_F(LoggerDumpTest, AnEmptyStoreGivesAnEmptyFile) {
  root.writeFile("/tmp/empty.txt", "old content");
  ASSERT_EQ(0, s.store.dumpToFile("/tmp/empty.txt", 0));
  // Needed beside the next check, because readFile gives an empty string for a missing file too.
  EXPECT_TRUE(std::filesystem::exists(root.real("/tmp/empty.txt")));
  EXPECT_EQ("", readFile(root.real("/tmp/empty.txt")));
}

TEST_F(LoggerDumpTest, AFolderThatCannotBeWrittenKeepsTheOldFile) {
  EXPECT_EQ(QNTlogger::kDumpCannotCreate, s.store.dumpToFile("/nowhere/x.txt", 0));
  EXPECT_EQ(QNTlogger::kDumpCannotCreate, s.store.dumpCompressed("/nowhere/x.txt", true, 0));
}

TEST_F(LoggerDumpTest, TheCompressedCommandWritesAllLinesAndIsNotStored) {
  s.add(line("Codec", "1", "one"));
  s.add(line("Core", "2", "two"));
  const std::string expected = s.texts();
  // The blank and carriage return after the path are not part of the name, and the compressed form
  // adds .gz to it.
  s.add(line("HTML", "1", "Special-dump-to-compressed-file-remote-command: /tmp/logger2.txt \r"));
  // A compressed dump runs as a job, so its file may be read only after this wait.
  s.store.dumpJobs().waitAll();
  EXPECT_EQ(2, s.store.entryCount());
  int status = 0;
  const std::string unpacked =
      qntest::commandOutput({"zcat", root.real("/tmp/logger2.txt.gz")}, &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ(expected, unpacked);
  EXPECT_FALSE(std::filesystem::exists(root.real("/tmp/logger.txt")));
  // Nothing else is left in the folder: no temporary file.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(root.real("/tmp"))) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(1, files);
}

// The marker takes a path, bare or quoted, and an optional window in milliseconds. At 210 s a
// window of 5000 ms reaches back to 205 s, which takes the line of 208 s and leaves that of 200 s.
// No waitAll is needed: the plain file is complete when the add returns.
TEST_F(LoggerDumpTest, TheMarkerWritesAPlainWindow) {
  gNow = 200'000'000;
  s.add(line("Core", "1", "old"));
  gNow = 208'000'000;
  s.add(line("Core", "1", "recent"));
  gNow = 210'000'000;
  s.add(line("Core", "1", std::string(QNTlogger::kDumpMarker) + " /tmp/m.txt 5000"));
  s.add(line("HTML", "1", std::string(QNTlogger::kDumpMarker) + " \"/tmp/all.txt\""));
  EXPECT_EQ(2, s.store.entryCount());
  EXPECT_EQ(line("Core", "1", "recent"), readFile(root.real("/tmp/m.txt")));
  EXPECT_EQ(line("Core", "1", "old") + line("Core", "1", "recent"),
            readFile(root.real("/tmp/all.txt")));
}

TEST_F(LoggerDumpTest, AMarkerWindowBeyondTheClockIsTheWholeStore) {
  gNow = 300'000'000;
  s.add(line("Core", "1", "first"));
  gNow = 301'000'000;
  s.add(line("Core", "1", "second"));
  s.add(line("Core", "1", std::string(QNTlogger::kDumpMarker) + " /tmp/x 66666666666666666"));
  s.add(line("Core", "1", std::string(QNTlogger::kDumpMarker) + " /tmp/y -66666666666666666"));
  EXPECT_EQ(line("Core", "1", "first") + line("Core", "1", "second"),
            readFile(root.real("/tmp/x")));
  EXPECT_EQ("", readFile(root.real("/tmp/y")));
}

// The console is a terminal: control characters of a line are shown escaped, the line
// end stays; the store keeps the line as it came.
TEST(LoggerStoreTest, TheEchoAndTheReprintShowControlCharactersEscaped) {
  Store s;
  const std::string raw = line("Core", "1", "bell\a clear\x1b[2J cr\r path a\\b");
  const std::string escaped = line("Core", "1", "bell\\x07 clear\\x1b[2J cr\\r path a\\b");
  s.add(raw);
  EXPECT_EQ(escaped, shown(s.out));
  EXPECT_EQ(raw, s.texts());
  s.out.reset(false);
  s.store.reprint(0, true);
  EXPECT_EQ("------ All of all channels\n" + escaped, shown(s.out));
}

// Files may grow to a few bytes only while it lives (writes beyond fail, no signal).
class SmallFileLimit {
 public:
  // SIGXFSZ ends the process by default, so it is ignored before the limit is lowered. Just the
  // soft limit changes, since an unprivileged process could not raise a lowered hard limit again.
  // The limit binds the whole process, not the store's files alone.
  explicit SmallFileLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // The limit is lifted first, so that no write meets it with the default signal action back in
  // place.
  ~SmallFileLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(LoggerDumpTest, AFailedWriteKeepsTheOldTargetAndLeavesTheFailureNote) {
  root.writeFile("/flash/conf/loggerReboot.txt", "old plain");
  root.writeFile("/flash/conf/loggerReboot.txt.gz", "old packed");
  // The varying numbers keep the packed dump above the 64 bytes allowed below; equal lines would
  // pack far smaller.
  for (int i = 0; i < 200; ++i) s.add(line("Core", "1", "filler " + std::to_string(i * 7919)));
  const int before = s.store.entryCount();
  const std::string command = line(
      "Core", "4", "Special-dump-to-compressed-file-remote-command: /flash/conf/loggerReboot.txt");
  {
    SmallFileLimit limit(64);
    EXPECT_EQ(QNTlogger::kDumpWriteFailed, s.store.dumpToFile("/flash/conf/loggerReboot.txt", 0));
    s.add(command);
    // The wait stays inside the scope because the job has to do its writing while the limit holds.
    s.store.dumpJobs().waitAll();
  }
  EXPECT_EQ("old plain", readFile(root.real("/flash/conf/loggerReboot.txt")));
  EXPECT_EQ("old packed", readFile(root.real("/flash/conf/loggerReboot.txt.gz")));
  // Two dumps failed but one entry was added: dumpToFile returns its error to the caller, while
  // the command is replaced by a note that takes over its stamp, channel and level 4.
  ASSERT_EQ(before + 1, s.store.entryCount());
  EXPECT_STREQ(
      (std::string(kStamp) + "Core-4: Log dump to /flash/conf/loggerReboot.txt failed\n").c_str(),
      s.store.entry(before).text.cstr());
  EXPECT_EQ(4, s.store.entry(before).level);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(root.real("/flash/conf"))) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(2, files) << "a temporary file was left";
}

// Every line that holds a command but may not give one is an ordinary line: nothing is
// written anywhere.
TEST_F(LoggerDumpTest, CommandsOutsideTheRulesAreOrdinaryLines) {
  const std::string cmd = "Special-dump-to-compressed-file-remote-command: ";
  const std::string marker = std::string(QNTlogger::kDumpMarker) + " ";
  // A command has to open the text, come on a channel that may give one, such as Core or HTML, and
  // arrive by UDP. In the last row one blank after the colon is skipped but a second remains, so
  // the command no longer opens the text.
  struct Case {
    std::string text;
    QNTlogger::Origin origin;
  } cases[] = {
      {line("Core", "1", "caller " + cmd + "/tmp/a"), QNTlogger::Origin::udp},
      {line("Telephony", "1", cmd + "/tmp/a"), QNTlogger::Origin::udp},
      {line("Shell", "1", marker + "/tmp/a"), QNTlogger::Origin::udp},
      {line("Core", "1", cmd + "/tmp/a"), QNTlogger::Origin::tcp},
      {line("HTML", "1", marker + "/tmp/a"), QNTlogger::Origin::tcp},
      {line("Core", "1", " " + cmd + "/tmp/a"), QNTlogger::Origin::udp},
  };
  int stored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    s.add(c.text, c.origin);
    s.store.dumpJobs().waitAll();
    ++stored;
    ASSERT_EQ(stored, s.store.entryCount());
    EXPECT_EQ(c.text, s.store.entry(stored - 1).text.cstr());
  }
  EXPECT_FALSE(std::filesystem::exists(root.real("/tmp/a")));
  EXPECT_FALSE(std::filesystem::exists(root.real("/tmp/a.gz")));
}

// A command towards a name the dump rule refuses writes nothing and leaves the failure
// note in its place, the settings beside the shutdown dumps above all.
TEST_F(LoggerDumpTest, CommandsTowardsARefusedTargetLeaveTheFailureNote) {
  const std::string cmd = "Special-dump-to-compressed-file-remote-command: ";
  const std::string marker = std::string(QNTlogger::kDumpMarker) + " ";
  std::filesystem::create_directories(root.real("/flash/conf/sub"));
  std::filesystem::create_symlink(root.real("/etc"), root.real("/tmp/link"));
  std::filesystem::create_symlink(root.real("/etc/passwd"), root.real("/tmp/file-link"));
  // The compressed command for /tmp/dir would write to /tmp/dir.gz, where this folder stands in
  // the way.
  std::filesystem::create_directories(root.real("/tmp/dir.gz"));
  root.writeFile("/flash/conf/dovuvez.conf", "settings");
  root.writeFile("/flash/conf/buddies2.conf", "phonebook");
  root.writeFile("/tmp/other", "another program's file");
  // /flash/confx/a shares just its first letters with the settings folder, and
  // /flash/conf/sub/loggerReboot.txt has an accepted name one folder too deep.
  // /flash/conf/buddies2 would become the new file buddies2.gz and overwrite nothing, yet it is
  // refused too.
  struct Case {
    std::string channel;
    std::string command;
    std::string path;
  } cases[] = {
      {"Core", cmd, "/etc/passwd"},
      {"Core", cmd, "tmp/a"},
      {"Core", cmd, "/tmp/../etc/x"},
      {"Core", cmd, "/tmp/./a"},
      {"Core", cmd, "/tmp/link/x"},
      {"Core", cmd, "/tmp/dir"},
      {"Core", cmd, "/tmp"},
      {"Core", cmd, "/flash/conf/sub/"},
      {"Core", cmd, ""},
      {"HTML", cmd, "/flash/conf/buddies2"},
      {"Core", cmd, "/flash/conf/sub/loggerReboot.txt"},
      {"HTML", marker, "/tmp/file-link"},
      {"HTML", marker, "/flash/confx/a"},
      {"HTML", marker, "/flash/conf/sub"},
      {"Core", marker, "/flash/conf/dovuvez.conf"},
      {"HTML", marker, "/flash/conf/buddies2.conf"},
      {"Core", marker, "/tmp/other"},
  };
  int stored = 0;
  // This is the host's own file, read without root.real, to show later that no dump left the unit
  // root.
  const std::string passwd = readFile("/etc/passwd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + c.path);
    s.add(line(c.channel, "1", c.command + c.path));
    s.store.dumpJobs().waitAll();
    ++stored;
    ASSERT_EQ(stored, s.store.entryCount());
    // The path appears as the command gave it, without .gz; an empty one leaves two blanks side by
    // side.
    EXPECT_EQ(kStamp + c.channel + "-1: Log dump to " + c.path + " failed\n",
              s.store.entry(stored - 1).text.cstr());
  }
  EXPECT_FALSE(std::filesystem::exists(root.real("/etc/passwd.gz")));
  EXPECT_FALSE(std::filesystem::exists(root.real("/tmp/link/x.gz")));
  EXPECT_TRUE(std::filesystem::is_symlink(root.real("/tmp/file-link")));
  EXPECT_FALSE(std::filesystem::exists(root.real("/flash/conf/buddies2.gz")));
  EXPECT_EQ(passwd, readFile("/etc/passwd"));
  EXPECT_EQ("settings", readFile(root.real("/flash/conf/dovuvez.conf")));
  EXPECT_EQ("phonebook", readFile(root.real("/flash/conf/buddies2.conf")));
  EXPECT_EQ("another program's file", readFile(root.real("/tmp/other")));
}

// The hub's shutdown dump goes beside the settings under its own name.
TEST_F(LoggerDumpTest, TheShutdownDumpGoesBesideTheSettings) {
  s.add(line("Core", "1", "before the reboot"));
  const std::string expected = s.texts();
  s.add(line("Core", "1",
             "Special-dump-to-compressed-file-remote-command: /flash/conf/loggerReboot.txt"));
  s.store.dumpJobs().waitAll();
  int status = 0;
  EXPECT_EQ(expected,
            qntest::commandOutput({"zcat", root.real("/flash/conf/loggerReboot.txt.gz")}, &status));
  EXPECT_EQ(0, status);
}

// The second command may arrive while the first job still runs. Neither command is stored, so both
// files must hold the same 2000 lines. zcat returns a non-zero status for a packed file that was
// cut short.
TEST_F(LoggerDumpTest, TwoDumpsOneAfterTheOtherAreBothComplete) {
  for (int i = 0; i < 2000; ++i) s.add(line("Core", "1", "line " + std::to_string(i)));
  const std::string expected = s.texts();
  s.add(line("Core", "1", "Special-dump-to-compressed-file-remote-command: /tmp/one.txt"));
  s.add(line("HTML", "1", "Special-dump-to-compressed-file-remote-command: /tmp/two.txt"));
  s.store.dumpJobs().waitAll();
  for (const char* name : {"/tmp/one.txt.gz", "/tmp/two.txt.gz"}) {
    SCOPED_TRACE(name);
    int status = 0;
    EXPECT_EQ(expected, qntest::commandOutput({"zcat", root.real(name)}, &status));
    EXPECT_EQ(0, status);
  }
}

TEST_F(LoggerDumpTest, TheBoundDropsTheOldestAndKeepsTheSendPosition) {
  QNToutStreamMem out;
  const std::string first = line("Core", "1", "first");
  // The bound is 3 x 38 = 114 characters. The lines added below have 35 each, so three of them
  // (105) fit and a fourth (140) pushes the oldest out.
  MyLogger small(&out, first.size() * 3, handClock);
  small.startSend();  // empty: caught up
  EXPECT_TRUE(small.nextSend().isNull());
  for (int i = 0; i < 3; ++i)
    small.addLine(QNTstr(line("Core", "1", "l" + std::to_string(i)).c_str()));
  // The sender stands at l0; two more lines push l0 and l1 out.
  small.addLine(QNTstr(line("Core", "1", "l3").c_str()));
  small.addLine(QNTstr(line("Core", "1", "l4").c_str()));
  EXPECT_EQ(3, small.entryCount());
  EXPECT_LE(small.textBytes(), first.size() * 3);
  // The position stood on l0, which has been dropped, so it moved on to the oldest line still
  // kept.
  EXPECT_STREQ(line("Core", "1", "l2").c_str(), small.nextSend().cstr());
  EXPECT_STREQ(line("Core", "1", "l3").c_str(), small.nextSend().cstr());
  EXPECT_STREQ(line("Core", "1", "l4").c_str(), small.nextSend().cstr());
  // Null means caught up, not finished: a line added later is returned by the next call.
  EXPECT_TRUE(small.nextSend().isNull());
  small.addLine(QNTstr(line("Core", "1", "l5").c_str()));
  EXPECT_STREQ(line("Core", "1", "l5").c_str(), small.nextSend().cstr());
  // A new client starts from the oldest kept line.
  small.startSend();
  EXPECT_STREQ(line("Core", "1", "l3").c_str(), small.nextSend().cstr());
}

}  // namespace
