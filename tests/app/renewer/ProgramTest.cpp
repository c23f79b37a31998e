// The built updater: its arguments and exit statuses as a shell sees them, a run started
// by the built hub from the installed layout, and a traced run that acts on nothing of
// the machine.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitLayout.h"
#include "support/UpdateArchive.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A laid-out unit with the archive in its /tmp.
bool prepare(const qntest::UnitRoot& root) {
  const qntest::UpdateArchive& made = qntest::updateArchive();
  if (made.image.empty() || !qntest::layOutUnit(root)) return false;
  std::filesystem::copy_file(made.archive, root.real("/tmp/update.tgz"));
  return true;
}

struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  const char* output;  // after "RENEWER started\n"
  int status;          // as a shell sees it
};

void PrintTo(const ArgsCase& c, std::ostream* out) { *out << c.name; }

const ArgsCase kArgs[] = {
    {"None", {}, "Invalid number of program parameters!\n", 255},
    {"FourWords",
     {"/tmp/update.tgz", "Studio", "15", "more"},
     "Invalid number of program parameters!\n",
     255},
    {"Sixteen", {"/tmp/update.tgz", "Studio", "16"}, "Invalid operation mode: 16\n", 254},
    {"MinusOne", {"/tmp/update.tgz", "Studio", "-1"}, "Invalid operation mode: -1\n", 254},
    // 2^32 + 4 and 2^32 + 15 narrow to valid modes: the whole value counts.
    {"Beyond32Bits",
     {"/tmp/update.tgz", "Studio", "4294967300"},
     "Invalid operation mode: 4294967300\n",
     254},
    {"Beyond32BitsNegative",
     {"/tmp/update.tgz", "Studio", "-4294967281"},
     "Invalid operation mode: -4294967281\n",
     254},
    {"Beyond64Bits",
     {"/tmp/update.tgz", "Studio", "18446744073709551631"},
     "Invalid operation mode: 18446744073709551631\n",
     254},
    // Letters read as 0: the archive is only read, the unit stays as it is.
    {"Letters", {"/tmp/update.tgz", "Studio", "abc"}, nullptr, 0},
};

class ProgramArguments : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(ProgramArguments, PrintTheTextAndEndWithTheStatus) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  qntest::UnitRoot root;
  ASSERT_TRUE(prepare(root));
  const std::string out = root.real("/var/log/renewer.out");
  qntest::Program renewer(qntest::programPath("renewer"), GetParam().args, out);
  EXPECT_EQ(renewer.wait(60s), GetParam().status) << readAll(out);
  const std::string printed = readAll(out);
  if (GetParam().output != nullptr) {
    EXPECT_EQ(printed, std::string("RENEWER started\n") + GetParam().output);
    EXPECT_EQ(root.actions(), std::vector<std::string>{});  // no step ran
  } else {
    EXPECT_NE(printed.find("Simulate flash programming: Done.\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Write version info file: Inhibited!\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(root.real("/tmp/update.tgz")));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramArguments, ::testing::ValuesIn(kArgs),
                         [](const auto& info) { return std::string(info.param.name); });

bool same(const std::string& a, const std::string& b) {
  int status = -1;
  qntest::commandOutput({"cmp", "-s", a, b}, &status);
  return status == 0;
}

bool logHas(const qntest::UnitRoot& root, const std::string& line) {
  for (const std::string& a : root.actions()) {
    if (a == line) return true;
  }
  return false;
}

TEST(ProgramFromTheHub, MessageThirtyRunsTheInstalledCopyToTheRestart) {
  QN_IN_PRIVATE_NETWORK();
  qntest::CoreUnit unit({}, qntest::CoreUnit::Start::installed);
  ASSERT_TRUE(qntest::layOutUnit(unit.root(), {"renewer"}));
  // The running bank's record as the layout writes it (the hub's own is no record).
  unit.root().writeFile("/flash/dovuvez/version.txt",
                        qntest::updateVersionText("Orvane", "fullimage"));
  std::filesystem::copy_file(qntest::updateArchive().archive, unit.root().real("/tmp/update.tgz"));
  auto html = unit.attach(qntest::kHTML);
  ASSERT_NE(html, nullptr);
  QNTudpClient::TxMsg& msg = html->newMsg();
  msg.putU32(30).putString("/tmp/update.tgz");
  ASSERT_EQ(msg.send(0), 0);
  EXPECT_EQ(unit.program().wait(10s), 0);
  EXPECT_TRUE(qntest::waitUntil(
      "the restart record", [&] { return logHas(unit.root(), "shutdown -r now"); }, 60s));
  const std::string out = unit.root().readFile("/var/log/renewer.out");
  EXPECT_EQ(out.rfind("RENEWER started\n", 0), 0u) << out;
  EXPECT_NE(out.find("Program flash memory: Done.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Write version info file: Done.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Update ok - Rebooting! In Progress...\n"), std::string::npos) << out;
  EXPECT_TRUE(same(unit.root().real("/dev/sda"), qntest::updateArchive().image));
  EXPECT_FALSE(std::filesystem::exists(unit.root().real("/tmp/update.tgz")));
}

TEST(ProgramTraced, NoRebootMountOrPartitionCallAndNoSignalOutsideTheUnit) {
  QN_IN_PRIVATE_NETWORK();
  if (qntest::tracedItself()) GTEST_SKIP() << "the suite's own tracer checks these calls";
  ASSERT_TRUE(qntest::bringLoopbackUp());
  qntest::UnitRoot root;
  ASSERT_TRUE(prepare(root));
  const std::string trace = root.real("/var/log/strace.txt");
  const std::string out = root.real("/var/log/renewer.out");
  // The leak checker of a sanitizer build cannot run under a tracer.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck =
      std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
  qntest::Program traced(
      "/usr/bin/strace",
      {"-f", "-qq", "-E", noLeakCheck, "-o", trace, "-e",
       "trace=execve,reboot,mount,umount2,ioctl,kill,tkill,tgkill,pidfd_send_signal,"
       "rt_sigqueueinfo",
       "-e", "signal=none", qntest::programPath("renewer"), "/tmp/update.tgz", "Studio", "15"},
      out);
  ASSERT_EQ(traced.wait(120s), 0) << readAll(out);
  EXPECT_TRUE(logHas(root, "shutdown -r now"));
  std::set<std::string> tasks;
  std::vector<std::string> calls;
  std::istringstream lines(readAll(trace));
  for (std::string line; std::getline(lines, line);) {
    const size_t blank = line.find(' ');
    tasks.insert(line.substr(0, blank));
    calls.push_back(line.substr(blank + 1));
  }
  // The updater's own start is there: the tracer saw the run.
  ASSERT_FALSE(tasks.empty());
  EXPECT_NE(calls.front().find("renewer"), std::string::npos) << calls.front();
  for (const std::string& call : calls) {
    SCOPED_TRACE(call);
    for (const char* banned : {"reboot(", "mount(", "umount2(", "BLKRRPART"}) {
      EXPECT_EQ(call.find(banned), std::string::npos) << banned;
    }
    for (const char* signal :
         {"kill(", "tkill(", "tgkill(", "pidfd_send_signal(", "rt_sigqueueinfo("}) {
      if (call.rfind(signal, 0) != 0) continue;
      // Only its own tasks (a thread's own cancellation).
      const std::string target =
          call.substr(std::strlen(signal), call.find_first_of(",)") - std::strlen(signal));
      EXPECT_TRUE(tasks.count(target) > 0) << target;
    }
  }
}

// Archives the check refuses before anything of the flash is written: the run ends at the
// step that found it, with the reason on the console, the device image as it was, the
// flash still mounted and no restart.
struct RefusedCase {
  const char* name;
  // Makes the archive at the real path of /tmp/refused.tgz in the root.
  std::function<void(const qntest::UnitRoot&, const std::string&)> make;
  const char* line;  // the console's last step line
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

std::string fullImageVersion() { return qntest::updateVersionText("Orvane", "fullimage"); }

// The unit's own image cut or grown to bytes, in the root's /tmp.
std::string resizedImage(const qntest::UnitRoot& root, long long bytes) {
  const std::string image = root.real("/tmp/resized.img");
  std::filesystem::copy_file(qntest::updateArchive().image, image,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::resize_file(image, static_cast<uintmax_t>(bytes));
  return image;
}

void run(const std::vector<std::string>& argv) {
  int status = -1;
  (void)qntest::commandOutput(argv, &status);
  ASSERT_EQ(status, 0) << argv.front();
}

// An archive of the members of two folders, the first's then the second's, so that a
// name may come twice: the first folder has the full image's record and the unit's image
// cut to firstImageBytes, the second the whole image and secondVersion.
void packInTwoParts(const qntest::UnitRoot& root, const std::string& archive,
                    const std::vector<std::string>& firstMembers, long long firstImageBytes,
                    const std::vector<std::string>& secondMembers,
                    const std::string& secondVersion) {
  const std::string image = qntest::updateArchive().image;
  std::vector<std::string> tar{"tar", "-czf", archive};
  for (const char* part : {"first", "second"}) {
    const std::string unitDir = std::string("/tmp/") + part;
    const std::string dir = root.real(unitDir);
    std::filesystem::create_directories(dir);
    const bool first = part[0] == 'f';
    root.writeFile(unitDir + "/version.txt", first ? fullImageVersion() : secondVersion);
    run({"sh", "-c", "head -c \"$1\" \"$2\" | gzip -n > \"$3\"", "sh",
         std::to_string(first ? firstImageBytes : 64ll << 20), image, dir + "/image.gz"});
    tar.insert(tar.end(), {"-C", dir});
    const std::vector<std::string>& members = first ? firstMembers : secondMembers;
    tar.insert(tar.end(), members.begin(), members.end());
  }
  run(tar);
}

const RefusedCase kRefused[] = {
    // The first image a small one, the second the whole unit: the check read only the
    // first, programming fed both.
    {"TwoImages",
     [](const qntest::UnitRoot& root, const std::string& archive) {
       packInTwoParts(root, archive, {"version.txt", "image.gz"}, 1 << 20, {"image.gz"},
                      fullImageVersion());
     },
     "Determine update version:  (-5844)"},
    {"TwoVersionRecords",
     [](const qntest::UnitRoot& root, const std::string& archive) {
       packInTwoParts(root, archive, {"version.txt", "image.gz"}, 64 << 20, {"version.txt"},
                      qntest::updateVersionText("Orvane", "partition"));
     },
     "Determine update version:  (-5844)"},
    {"LargerThanTheDevice",
     [](const qntest::UnitRoot& root, const std::string& archive) {
       ASSERT_TRUE(
           qntest::packUpdateArchive(archive, fullImageVersion(), resizedImage(root, 80ll << 20)));
     },
     "Determine update type: Image of 83886080 bytes larger than flash device of 67108864 "
     "bytes (-5842)"},
    {"RandomBytes",
     [](const qntest::UnitRoot& root, const std::string& archive) {
       const std::string image = root.real("/tmp/random.img");
       run({"sh", "-c", "head -c 40000000 /dev/urandom > \"$1\"", "sh", image});
       ASSERT_TRUE(qntest::packUpdateArchive(archive, fullImageVersion(), image));
     },
     "Determine update type: Partitions 1-4 are not present in the image"},
    // The table of the unit's image with its last partition cut off.
    {"PartitionsCutOff",
     [](const qntest::UnitRoot& root, const std::string& archive) {
       ASSERT_TRUE(
           qntest::packUpdateArchive(archive, fullImageVersion(), resizedImage(root, 40ll << 20)));
     },
     "Determine update type: Partitions 1-4 are not present in the image"},
};

class ProgramRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ProgramRefuses, AnArchiveBeforeAnythingIsWritten) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  qntest::UnitRoot root;
  ASSERT_TRUE(prepare(root));
  const std::string archive = root.real("/tmp/refused.tgz");
  GetParam().make(root, archive);
  const std::string device = root.real("/tmp/sda.before");
  std::filesystem::copy_file(root.real("/dev/sda"), device);
  const std::string mounts = root.readFile("/etc/mtab");
  const std::string out = root.real("/var/log/renewer.out");
  qntest::Program renewer(qntest::programPath("renewer"), {"/tmp/refused.tgz", "Studio", "15"},
                          out);
  const int status = renewer.wait(60s);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1) << "still running";
  const std::string printed = readAll(out);
  EXPECT_NE(printed.find(std::string(GetParam().line) + "\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Save config files:"), std::string::npos) << printed;
  EXPECT_TRUE(same(root.real("/dev/sda"), device)) << "the flash device was written";
  EXPECT_EQ(std::filesystem::file_size(root.real("/dev/sda")), 64u << 20);
  // Nothing unmounted (the examination mounts the other bank).
  std::istringstream before(mounts);
  const std::string after = root.readFile("/etc/mtab");
  for (std::string mount; std::getline(before, mount);)
    EXPECT_NE(after.find(mount + "\n"), std::string::npos) << mount << " gone";
  EXPECT_FALSE(logHas(root, "shutdown -r now"));
  EXPECT_TRUE(std::filesystem::exists(archive));
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
