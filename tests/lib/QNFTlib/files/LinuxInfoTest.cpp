/*
 * Checks the readers of temperature, uptime and process data against fixture files and against
 * what the running kernel, ps and fuser report. Fixtures lie under a qntest::UnitRoot, and real
 * child processes come from ProcessHolder, whose ready() must be true before a scan may rely on
 * them. QNTlxProcPIDinfo hands process ids to an overridden onProcess, and QNTlinuxFuser collects
 * one record per process that uses a path. Live processes come and go during a test, so the
 * comparisons are limited to those known to exist throughout.
 */
#include <fstream>
#include <map>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ProcessHolder.h"
#include "QNFTlib/files/QNTlinuxFuser.h"
#include "QNFTlib/files/QNTlinuxInfo.h"
#include "support/UnitRoot.h"

namespace {

// Makes the ACPI fallback fail on a machine that does have the usual file.
constexpr const char* kNoAcpi = "/proc/qnft-no-such-file";

TEST(QNTlinuxInfo, TemperatureFromTheSysfsFile) {
  qntest::UnitRoot root;
  root.writeFile(QNTlinuxInfo::kSysfsTemperature, "47500\n");
  QNTlinuxInfo info;
  // The last argument divides thousandths of a degree: 47500 stays as it is with 1 and becomes 47
  // with 1000. In Fahrenheit 117500 becomes 11750 with 10. A divisor of 0 is refused, and null
  // outputs are accepted.
  int c = 0, f = 0;
  EXPECT_EQ(info.cpuTemperature(&c, 1), 0);
  EXPECT_EQ(c, 47500);
  EXPECT_EQ(info.cpuTemperatureCF(&c, &f, 1000), 0);
  EXPECT_EQ(c, 47);
  EXPECT_EQ(f, 117);  // 117.5 toward zero
  EXPECT_EQ(info.cpuTemperatureF(&f, 10), 0);
  EXPECT_EQ(f, 11750);
  EXPECT_EQ(info.cpuTemperatureCF(nullptr, nullptr, 1), 0);
  EXPECT_EQ(info.cpuTemperature(&c, 0), -1);
}

TEST(QNTlinuxInfo, NegativeTemperatureTowardZero) {
  qntest::UnitRoot root;
  root.writeFile(QNTlinuxInfo::kSysfsTemperature, "-1500");
  int c = 0, f = 0;
  // Fahrenheit must come from the undivided value. Converting the already cut -1 would give 30.2
  // and so 30, not 29.
  EXPECT_EQ(QNTlinuxInfo().cpuTemperatureCF(&c, &f, 1000), 0);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(f, 29);  // (-27000 + 320000) / 10 / 1000
}

TEST(QNTlinuxInfo, TemperatureFromTheAcpiFile) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/acpi", "temperature:    45 C\n");
  // This path has no file behind it, so the reader has to go on to the ACPI file, whose whole
  // degrees become thousandths: 45 gives 45000.
  const std::string sysfs = root.real("/tmp/no-sysfs");
  int milli = 0;
  EXPECT_EQ(QNTlinuxInfo::readMilliCelsius(sysfs.c_str(), root.real("/tmp/acpi").c_str(), &milli),
            0);
  EXPECT_EQ(milli, 45000);
  root.writeFile("/tmp/acpi", "");
  // A value other than 0 shows that the empty file really writes a 0 and does not just leave the
  // output alone.
  milli = 7;
  EXPECT_EQ(QNTlinuxInfo::readMilliCelsius(sysfs.c_str(), root.real("/tmp/acpi").c_str(), &milli),
            0);
  EXPECT_EQ(milli, 0);
  EXPECT_EQ(QNTlinuxInfo::readMilliCelsius(sysfs.c_str(), kNoAcpi, &milli), -1);
}

TEST(QNTlinuxInfo, NoTemperatureFile) {
  qntest::UnitRoot root;
  int c = 99;
  // Without a sysfs file under the root the machine's ACPI file decides; a PC has none.
  if (access(QNTlinuxInfo::kAcpiTemperature, R_OK) == 0)
    GTEST_SKIP() << "this machine has an ACPI file";
  EXPECT_EQ(QNTlinuxInfo().cpuTemperature(&c, 1), -1);
  // A failed reading leaves the caller's value untouched.
  EXPECT_EQ(c, 99);
}

TEST(QNTlinuxInfo, UptimeFixtures) {
  qntest::UnitRoot root;
  struct Case {
    const char* content;
    int64_t ms;
  };
  // The failures differ: -1 for a file that cannot be opened, -2 for an empty one, -3 for content
  // without a positive time, which includes a plain 0.00.
  const Case cases[] = {
      {"12345.67 2345.00\n", 12345670}, {"0.00 1.0\n", -3}, {"abc\n", -3}, {"", -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    root.writeFile("/tmp/uptime", c.content);
    EXPECT_EQ(QNTlinuxInfo::uptimeMs(root.real("/tmp/uptime").c_str()), c.ms);
  }
  EXPECT_EQ(QNTlinuxInfo::uptimeMs(root.real("/tmp/none").c_str()), -1);
}

double procUptimeSeconds() {
  std::ifstream in("/proc/uptime");
  double s = 0;
  in >> s;
  return s;
}

TEST(QNTlinuxInfo, UptimeAgreesWithTheKernel) {
  // The two kernel readings enclose the tested one, so a slow machine cannot break the comparison.
  // The 1 ms of slack takes up rounding when the seconds are turned into whole milliseconds.
  const double before = procUptimeSeconds();
  const int64_t ms = QNTlinuxInfo::uptimeMs();
  const double after = procUptimeSeconds();
  EXPECT_GE(ms, static_cast<int64_t>(before * 1000) - 1);
  EXPECT_LE(ms, static_cast<int64_t>(after * 1000) + 1);
}

// Counts the processes seen by a scan.
struct Collect : QNTlxProcPIDinfo {
  std::set<int> pids;
  int onProcess(int pid) override {
    pids.insert(pid);
    // Returning 0 lets the scan go on; another value ends it and becomes its result.
    return 0;
  }
};

TEST(QNTlxProcPIDinfo, ScanSeesWhatPsSees) {
  qntest::ProcessHolder holder("/", "");
  ASSERT_TRUE(holder.ready());
  // Other tests start and end processes meanwhile: only a process that ps listed
  // before the scan and that still lives after it existed throughout the scan.
  std::istringstream ps(qntest::shellOutput("ps -e -o pid="));
  Collect scan;
  // With false the scan leaves out the calling process, with true it reports it too.
  ASSERT_EQ(scan.scanProcesses(false), 0);
  EXPECT_EQ(scan.pids.count(getpid()), 0u);
  EXPECT_EQ(scan.pids.count(holder.pid()), 1u);
  int throughout = 0;
  for (int pid; ps >> pid;) {
    // Signal 0 sends nothing and only tests whether the process can be signalled. It also fails
    // for processes of other users, which are then skipped.
    if (kill(pid, 0) != 0 || pid == getpid()) continue;
    ++throughout;
    EXPECT_EQ(scan.pids.count(pid), 1u) << "pid " << pid;
  }
  // Keeps the loop from passing without a single comparison, for example if ps gave no output.
  EXPECT_GT(throughout, 0);
  Collect all;
  ASSERT_EQ(all.scanProcesses(true), 0);
  EXPECT_EQ(all.pids.count(getpid()), 1u);
}

TEST(QNTlxProcPIDinfo, StopsWithTheHandlersResult) {
  struct StopAtFirst : QNTlxProcPIDinfo {
    int onProcess(int) override { return 42; }
  } scan;
  EXPECT_EQ(scan.scanProcesses(true), 42);
}

TEST(QNTlxProcPIDinfo, LinksAndPrefixes) {
  qntest::UnitRoot root;
  // The link's target need not exist, because its text is read without being followed.
  ASSERT_EQ(symlink("/flash/bootx/file", root.real("/tmp/l1").c_str()), 0);
  QNTlxProcPIDinfo info;
  ASSERT_EQ(info.readLink(root.real("/tmp/l1").c_str()), 0);
  EXPECT_EQ(info.lastError(), 0);
  // "/flash/boot" begins the text "/flash/bootx/file" but does not end at a separator there, so it
  // is not a parent of it.
  EXPECT_FALSE(info.linkIsUnder("/flash/boot"));
  EXPECT_TRUE(info.linkIsUnder("/flash/bootx"));
  EXPECT_TRUE(info.linkIsUnder("/flash/bootx/file"));
  EXPECT_FALSE(info.linkIsUnder(nullptr));
  // A failure must also clear the link text of the earlier success.
  EXPECT_EQ(info.readLink(root.real("/tmp/none").c_str()), 1);
  EXPECT_EQ(info.lastError(), ENOENT);
  EXPECT_STREQ(info.link(), "");
}

TEST(QNTlinuxFuser, OneRecordPerProcessWithEveryUse) {
  qntest::UnitRoot root;
  root.writeFile("/flash/boot/held", "x");
  // This child uses the path in two ways, as working directory and through an open file, and must
  // still yield a single record with both bits set. The child in /flash/conf must not appear at
  // all.
  qntest::ProcessHolder both(root.real("/flash/boot"), root.real("/flash/boot/held"));
  qntest::ProcessHolder fileOnly("/", root.real("/flash/boot/held"));
  qntest::ProcessHolder elsewhere(root.real("/flash/conf"), "");
  ASSERT_TRUE(both.ready() && fileOnly.ready() && elsewhere.ready());
  QNTlinuxFuser fuser;
  ASSERT_EQ(fuser.find("/flash/boot", false), 0);
  std::map<int, uint32_t> access;
  for (int i = 0; i < fuser.results().count(); ++i) {
    const QNTlinuxFuser::R& r = *fuser.results().at(i);
    // Looked up before the assignment below, which would silently merge a second record.
    EXPECT_EQ(access.count(r.pid), 0u) << "two records for " << r.pid;
    access[r.pid] = r.access;
    EXPECT_NE(std::string(r.executable.text()).find("sleep"), std::string::npos);
  }
  // Has to precede the lookups below, since operator[] on a map adds absent keys.
  EXPECT_EQ(access.size(), 2u);
  EXPECT_EQ(access[both.pid()], QNTlinuxFuser::kWorkingDir | QNTlinuxFuser::kOpenFile);
  EXPECT_EQ(access[fileOnly.pid()], QNTlinuxFuser::kOpenFile);
  // The real fuser names the same processes for the file.
  std::istringstream out(qntest::commandOutput({"fuser", root.real("/flash/boot/held")}));
  std::set<int> pids;
  // Reading stops at the first word that is not a number.
  for (int pid; out >> pid;) pids.insert(pid);
  EXPECT_EQ(pids, (std::set<int>{both.pid(), fileOnly.pid()}));
}

TEST(QNTlinuxFuser, SelfAndSimilarNames) {
  qntest::UnitRoot root;
  root.writeFile("/flash/bootx/held", "x");
  // The test process itself holds the file open until the end of the test, which makes it the only
  // user to be found.
  std::ifstream held(root.real("/flash/bootx/held"));
  QNTlinuxFuser fuser;
  ASSERT_EQ(fuser.find("/flash/boot", true), 0);
  EXPECT_EQ(fuser.results().count(), 0);
  ASSERT_EQ(fuser.find("/flash/bootx", false), 0);
  EXPECT_EQ(fuser.results().count(), 0);
  ASSERT_EQ(fuser.find("/flash/bootx", true), 0);
  ASSERT_EQ(fuser.results().count(), 1);
  EXPECT_EQ(fuser.results().at(0)->pid, getpid());
  // A null path finds nothing, and the record of the search before is dropped.
  EXPECT_EQ(fuser.find(nullptr, true), 0);
  EXPECT_EQ(fuser.results().count(), 0);
}

}  // namespace
