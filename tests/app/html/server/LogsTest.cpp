// The logs page's screenshot from the front panel's frame buffer and its lists, the grey
// levels as RGB, the processor check, and the log archive's worker on prepared sources:
// its members in order, the packet log, the boot log's move, the waits for the dumps, and
// an archive that cannot be made.
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/tessline/QNTvknPacketLog.h"
#include "QNFTlib/zip/QNTzipErrors.h"
#include "WebAppFixture.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/GreyToRGB.h"
#include "html/server/R7ping.h"
#include "html/server/TimerLogger.h"
#include "support/CoreUnit.h"
#include "support/WebClient.h"

namespace qntest {
namespace {

// Checks the logs page and what stands behind it, from single functions up to the finished
// archive. The LogsPage tests ask the server for the page, with the front panel's shared memory
// present or absent, and inspect the picture and the lists. The LogArchive tests run the worker's
// build() directly in the test's thread, with a wait function that only adds up the time. External
// tools read the results back, so the picture and the archive are not judged by the code that
// wrote them. Tests that touch shared memory enter a private namespace first, before any segment
// is made.
TEST(GreyToRGB, EachLevelByItsLowFourBits) {
  std::vector<uint32_t> pixels(2 * 20, 0x12345678);
  // The upper 28 bits are filler that must not reach the result.
  for (uint32_t level = 0; level < 16; ++level) pixels[level] = 0xABCDEF00u | level;
  GreyToRGB grey;
  // The call covers 16 by 2 pixels in rows 20 apart, so the last four pixels of each row lie
  // outside the picture.
  EXPECT_EQ(0, grey.process(pixels.data(), 16, 2, 20));
  // A level is repeated in all three colours: level 8 gives 0x808080. Level 15 is the exception
  // and gives full white instead of 0xF0F0F0.
  for (uint32_t level = 0; level < 15; ++level) EXPECT_EQ(level * 0x101010u, pixels[level]);
  EXPECT_EQ(0xFFFFFFu, pixels[15]);
  EXPECT_EQ(0x12345678u, pixels[16]);  // beyond the width
  // Row two starts at index 20 and still held 0x12345678, whose low four bits are 8.
  EXPECT_EQ(0x808080u, pixels[20]);    // the second row, level 8
  EXPECT_EQ(0x12345678u, pixels[36]);
  std::vector<uint32_t> untouched(4, 7);
  // No rows or no columns is not an error, and no pixel is touched.
  EXPECT_EQ(0, grey.process(untouched.data(), 4, 0, 4));
  EXPECT_EQ(0, grey.process(untouched.data(), 0, 1, 4));
  EXPECT_EQ(std::vector<uint32_t>(4, 7), untouched);
}

TEST(CpuModel, TheLastProcessorDecides) {
  UnitRoot root;
  // Writes the block of one processor in the layout of /proc/cpuinfo; joined blocks stand for
  // several cores.
  const auto cpu = [](const char* model, const char* name) {
    return std::string("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: ") +
           model + "\nmodel name\t: " + name + "\nstepping\t: 8\n\n";
  };
  // Both the model number and the name have to match, and each block replaces the finding of the
  // one before. So 55 followed by 28 fails, while 28 followed by 55 passes.
  const struct {
    const char* what;
    std::string text;
    bool matches;
  } cases[] = {
      {"one core of the newer module", cpu("55", "Intel(R) Atom(TM) CPU  E3815  @ 1.46GHz"), true},
      {"four cores, all of it",
       cpu("55", "Atom E3815") + cpu("55", "Atom E3815") + cpu("55", "Atom E3815") +
           cpu("55", "Atom E3815"),
       true},
      {"another model number", cpu("54", "Atom E3815"), false},
      {"another name", cpu("55", "Atom E3845"), false},
      {"the last core is another", cpu("55", "Atom E3815") + cpu("28", "Atom N270"), false},
      {"only the last core matches", cpu("28", "Atom N270") + cpu("55", "Atom E3815"), true},
      {"the name is looked for from its second character", cpu("55", "E3815"), true},
  };
  for (const auto& c : cases) {
    root.writeFile("/cpuinfo", c.text);
    EXPECT_EQ(c.matches, cpuModelMatches(55, "E3815", root.real("/cpuinfo").c_str())) << c.what;
  }
  // A file that cannot be read counts as no match.
  EXPECT_FALSE(cpuModelMatches(55, "E3815", root.real("/none").c_str()));
}

// A System V segment of the test's IPC namespace, removed at the end.
class Segment {
 public:
  // With IPC_EXCL an existing segment of the same key makes this fail instead of being reused;
  // data() is then null, which the tests assert on.
  Segment(key_t key, size_t size) : id_(shmget(key, size, IPC_CREAT | IPC_EXCL | 0600)) {
    if (id_ >= 0) address_ = static_cast<uint8_t*>(shmat(id_, nullptr, 0));
  }
  // Detaches first, then removes the segment; without the removal it would outlive the process.
  ~Segment() {
    if (address_ != nullptr) (void)shmdt(address_);
    if (id_ >= 0) (void)shmctl(id_, IPC_RMID, nullptr);
  }
  uint8_t* data() const { return address_; }

 private:
  int id_;
  uint8_t* address_ = nullptr;
};

std::string segmentsLeft() { return commandOutput({"ipcs", "-m"}); }

class LogsPage : public WebAppTest {
 protected:
  // The client is set before the request because the page takes its notices and user info from it.
  std::string logsPage() {
    server().setClient(&client_);
    return ask("GET", "/logs", credentials()).body;
  }
  MyHtmlClient client_{log_};
};

TEST_F(LogsPage, ScreenshotOfTheFrameBuffer) {
  QN_IN_PRIVATE_NETWORK();  // a private IPC namespace too
  // The frame buffer as the front panel makes it: every level along each row, with high
  // bits that the picture must ignore.
  ASSERT_TRUE(writePanelFrameBuffer("0x5A5A5A50 | ((i + i // 256) % 16)"));
  int status = -1;
  const std::string body = logsPage();
  EXPECT_NE(std::string::npos,
            body.find("<img style=\"border: 0px solid; width: 256px; height: 64px;\" alt=\"\" "
                      "src=\"/tmp/screenshot.png\">"))
      << body;
  const std::string png = root_.real("/tmp/screenshot.png");
  const std::string check = commandOutput({"pngcheck", png}, &status);
  EXPECT_EQ(0, status) << check;
  EXPECT_NE(std::string::npos, check.find("(256x64, 24-bit RGB, non-interlaced")) << check;
  // Reads the picture without an image library: it joins the IDAT chunks, inflates them and undoes
  // each row's filter. A row is 769 bytes, one filter byte and 256 pixels of three bytes. It
  // prints how many pixels differ from the expected grey; the pixel at x 20, y 3 has level 7 and
  // must be 0x70 in all three colours.
  const std::string pixels = commandOutput(
      {"python3", "-c",
       "import sys, zlib, struct\n"
       "data = open(sys.argv[1], 'rb').read()[8:]\n"
       "idat = b''\n"
       "while data:\n"
       "    n, kind = struct.unpack('>I4s', data[:8])\n"
       "    if kind == b'IDAT': idat += data[8:8 + n]\n"
       "    data = data[12 + n:]\n"
       "raw = zlib.decompress(idat)\n"
       "def paeth(a, b, c):\n"
       "    p = a + b - c\n"
       "    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)\n"
       "    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)\n"
       "rows, prev = [], bytes(768)\n"
       "for r in range(64):\n"
       "    kind, line = raw[r * 769], bytearray(raw[r * 769 + 1:(r + 1) * 769])\n"
       "    for i in range(768):\n"
       "        a = line[i - 3] if i >= 3 else 0\n"
       "        b, c = prev[i], prev[i - 3] if i >= 3 else 0\n"
       "        line[i] = (line[i] + [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]) & 255\n"
       "    rows.append(b'\\0' + bytes(line))\n"
       "    prev = bytes(line)\n"
       "table = [l * 0x10 for l in range(15)] + [0xFF]\n"
       "bad = [(x, y) for y in range(64) for x in range(256)\n"
       "       if rows[y][1 + 3 * x:4 + 3 * x] != bytes([table[(x + y) % 16]] * 3)]\n"
       "print(len(bad))\n",
       png},
      &status);
  EXPECT_EQ("0\n", pixels);
  // The download of the picture.
  const Answer download = ask("GET", "/tmp/screenshot.png", credentials());
  EXPECT_EQ(0u, download.header.find("HTTP/1.0 200 OK"));
  EXPECT_EQ(root_.readFile("/tmp/screenshot.png"), download.body);
  // No half-written picture is left beside it.
  EXPECT_EQ("screenshot.png\n", shellOutput("ls " + root_.real("/tmp") + " | grep -v tlstreams"));
  (void)shellOutput("ipcrm -M 0x4451");
}

TEST_F(LogsPage, WithoutAFrontPanelNoSegmentIsLeft) {
  QN_IN_PRIVATE_NETWORK();
  const std::string body = logsPage();
  EXPECT_NE(std::string::npos, body.find("Sorry, cannot get access to display memory!")) << body;
  EXPECT_EQ(std::string::npos, body.find("screenshot.png"));
  // Looking for the display memory must not create it, or a later start of the panel would meet a
  // foreign segment.
  EXPECT_EQ(std::string::npos, segmentsLeft().find("0x00004451"));
  // The archive stays on offer even though the picture failed.
  EXPECT_NE(std::string::npos, body.find("<a href=\"/logzip\">Click here</a>"));
}

TEST_F(LogsPage, NoticesAndUserInfoLinesEscaped) {
  QN_IN_PRIVATE_NETWORK();
  // A fixed clock gives the notices the same time on each run.
  client_.setClock([] { return QNTti64{}; });
  client_.addNotice("Call <b>lost</b>", 0);
  client_.addNotice("Second & last", 0);
  client_.addUserInfo("Peer \"A\" <x>");
  const std::string body = logsPage();
  const size_t notices = body.find("Recent Popup Messages (UTC time)");
  const size_t infos = body.find("User Info Messages");
  // The later checks compare positions, so both headings have to exist and stand in this order
  // first.
  ASSERT_NE(std::string::npos, notices);
  ASSERT_LT(notices, infos);
  // Notices appear in the order they were added, with their markup turned into entities.
  const size_t first = body.find("Call &lt;b&gt;lost&lt;/b&gt;<BR>\r\n", notices);
  EXPECT_LT(first, body.find("Second &amp; last<BR>\r\n", notices));
  EXPECT_LT(body.find("Second &amp; last"), infos);
  EXPECT_GT(body.find("Peer &quot;A&quot; &lt;x&gt;<BR>\r\n"), infos);
  EXPECT_NE(std::string::npos, body.find("<span style='font-family: monospace;'><big>", infos));
}

// The worker on a unit root with sources, without a thread and with waits that only count.
class LogArchive : public ::testing::Test {
 protected:
  static constexpr const char* kArchive = "/tmp/logdata-Studio_1_A.zip";
  // Each source holds its own path as content; the boot log differs, so that its move can be
  // recognised.
  LogArchive() {
    for (const char* source :
         {"/flash/conf/interfaces", "/flash/conf/dovuvez.conf", "/etc/resolv.conf",
          "/flash/conf/boot.last", "/var/log/messages", "/tmp/sysvarLog.txt", "/tmp/tlstreams"})
      root_.writeFile(source, std::string("content of ") + source + "\n");
    root_.writeFile("/flash/conf/bootlog.txt", "booted\n");
  }
  // Runs the whole archive job before returning. The waits are only summed in slept_, so a test of
  // long waits ends at once.
  int32_t build(const char* name = kArchive) {
    auto result = std::make_shared<std::atomic<int32_t>>(0);
    TimerLogger::Thread worker(result, QNTastr(name), [this](int64_t us) { slept_ += us; });
    return worker.build();
  }
  // Lists the archive's entries in their stored order, which the order check relies on.
  std::vector<std::string> members() {
    std::vector<std::string> names;
    std::istringstream lines(commandOutput(
        {"python3", "-c",
         "import sys, zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)",
         root_.real(kArchive)}));
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    return names;
  }
  UnitRoot root_;
  int64_t slept_ = 0;
};

TEST_F(LogArchive, NameOfTheUnit) {
  // The space and the slash both become underscores; a slash left in the name would point into
  // another directory.
  EXPECT_EQ(std::string(kArchive), TimerLogger::archiveNameFor("Studio 1/A").text());
}

TEST_F(LogArchive, MembersInOrderWithTheDumpsAndThePacketLog) {
  QN_IN_PRIVATE_NETWORK();
  root_.writeFile("/tmp/logger2.txt.gz", "collector");
  root_.writeFile("/tmp/telephony.log.gz", "telephony");
  constexpr uint32_t kCapacity = 50, kCount = 3;
  // The segment is a 12-byte header and 22 bytes for each record, here 12 + 22 * 50 = 1112 bytes.
  Segment segment(static_cast<key_t>(QNTvknPacketLog::kKey), 12 + 22 * kCapacity);
  ASSERT_NE(nullptr, segment.data());
  // The second number is the room for records, the third how many are in use.
  const uint32_t header[3] = {1, kCapacity, kCount};
  std::memcpy(segment.data(), header, sizeof header);
  // A running byte pattern, so records taken from a wrong offset would be noticed.
  for (uint32_t i = 0; i < 22 * kCapacity; ++i) segment.data()[12 + i] = static_cast<uint8_t>(i);

  ASSERT_EQ(1, build());
  const std::vector<std::string> expected = {"interfaces",    "dovuvez.conf",    "resolv.conf",
                                             "boot.last",     "messages",        "bootlog.txt",
                                             "sysvarLog.txt", "tlstreams",       "logger2.txt.gz",
                                             "packetLog.bin", "telephony.log.gz"};
  EXPECT_EQ(expected, members());
  int status = -1;
  const std::string test = commandOutput({"unzip", "-t", root_.real(kArchive)}, &status);
  EXPECT_EQ(0, status) << test;
  const std::string packetLog =
      commandOutput({"unzip", "-p", root_.real(kArchive), "packetLog.bin"}, &status);
  // Only the records in use are stored: 12 + 22 * 3 = 78 bytes, not the full 1112. The length is
  // given because the data contains zero bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(segment.data()), 12 + 22 * kCount),
            packetLog);
  // The boot log's content now lies in /tmp, and the file in the flash has none left.
  EXPECT_EQ("booted\n", root_.readFile("/tmp/bootlog.txt"));
  EXPECT_EQ("", root_.readFile("/flash/conf/bootlog.txt"));
  struct stat info {};
  EXPECT_NE(0, stat(root_.real("/tmp/logger2.txt.gz").c_str(), &info));  // removed
  // Both dumps were there from the start, so the worker never waited.
  EXPECT_EQ(0, slept_);
  // Only the archive and the sources are left in /tmp: nothing half-built.
  EXPECT_EQ("bootlog.txt\nlogdata-Studio_1_A.zip\nsysvarLog.txt\ntelephony.log.gz\ntlstreams\n",
            shellOutput("ls " + root_.real("/tmp")));
}

TEST_F(LogArchive, DumpsThatDoNotComeAreWaitedForEightSecondsEach) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_EQ(1, build());
  // Two dumps, each waited for in 16 steps of half a second: 16'000'000 microseconds in all.
  EXPECT_EQ(2 * 16 * 500'000, slept_);
  const std::vector<std::string> names = members();
  // What does not turn up is left out, and the archive still counts as made.
  for (const char* absent : {"logger2.txt.gz", "telephony.log.gz", "packetLog.bin"})
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), absent)) << absent;
}

TEST_F(LogArchive, APacketLogCountBeyondTheSegmentIsCutToIt) {
  QN_IN_PRIVATE_NETWORK();
  constexpr uint32_t kCapacity = 4;
  Segment segment(static_cast<key_t>(QNTvknPacketLog::kKey), 12 + 22 * kCapacity);
  ASSERT_NE(nullptr, segment.data());
  // The count claims a thousand million records where the segment has room for four; 22 times that
  // number does not even fit in 32 bits.
  const uint32_t header[3] = {1, kCapacity, 1'000'000'000};
  std::memcpy(segment.data(), header, sizeof header);
  ASSERT_EQ(1, build());
  int status = -1;
  const std::string packetLog =
      commandOutput({"unzip", "-p", root_.real(kArchive), "packetLog.bin"}, &status);
  // The header and four records, 12 + 88 = 100 bytes, are all that may be read.
  EXPECT_EQ(12u + 22 * kCapacity, packetLog.size());
}

TEST_F(LogArchive, APlantedLinkIsReplacedNotWrittenThrough) {
  QN_IN_PRIVATE_NETWORK();
  root_.writeFile("/flash/victim", "keep");
  // The link sits under the archive's own name, so opening that name for writing would overwrite
  // the file it points to.
  ASSERT_EQ(0, symlink(root_.real("/flash/victim").c_str(), root_.real(kArchive).c_str()));
  ASSERT_EQ(1, build());
  EXPECT_EQ("keep", root_.readFile("/flash/victim"));
  struct stat info {};
  // lstat looks at the name itself; stat would follow a link and report a regular file either way.
  ASSERT_EQ(0, lstat(root_.real(kArchive).c_str(), &info));
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(LogArchive, AnArchiveThatCannotBeFinishedIsAnError) {
  QN_IN_PRIVATE_NETWORK();
  // The target's directory does not exist, so the failure comes only when the archive is to be
  // finished.
  EXPECT_EQ(kZipCannotFinish, build("/tmp/missing/logdata-x.zip"));
  // The half-built file must be gone after the failure.
  EXPECT_EQ(std::string::npos, shellOutput("ls " + root_.real("/tmp")).find("tmpQK-"));
  (void)shellOutput("rm -rf " + root_.real("/tmp") + " && touch " + root_.real("/tmp"));
  // /tmp is now a plain file, so nothing can be created below it and the job fails at its very
  // beginning, with the other error.
  EXPECT_EQ(kZipCannotCreate, build());
}

}  // namespace
}  // namespace qntest
