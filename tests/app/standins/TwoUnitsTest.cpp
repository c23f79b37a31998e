// Two units in their own namespaces joined by a veth pair: the codec stand-ins carry the
// call-signalling datagrams between them, and nothing of a run is left afterwards.
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "StandInFixture.h"
#include "support/Capture.h"
#include "support/NetUnit.h"
#include "support/UnitDriver.h"
#include "support/Wait.h"

namespace qntest {
namespace {

constexpr uint32_t kAddressA = 0x0A630001;
constexpr uint32_t kAddressB = 0x0A630002;
constexpr uint16_t kSignalling = 9150;

// The output goes through a temporary file because spawn writes to a named file. It is read only
// after the wait for the command.
std::string commandOutput(const std::string& command) {
  char name[] = "/tmp/qn-out-XXXXXX";
  const int fd = mkstemp(name);
  close(fd);
  const pid_t pid = spawn({"sh", "-c", command}, name, true);
  waitChild(pid, std::chrono::seconds(20));
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  unlink(name);
  return text.str();
}

// The ids of the running children of this process.
std::vector<pid_t> children() {
  std::vector<pid_t> out;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    // Entries of /proc that are not processes have no leading number, so atoi gives 0 and they are
    // skipped.
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or a ')', so the last one
    // is the end of it. In "12 (a) b) S 7" the rest is read as state S and parent 7. A process
    // that ended meanwhile leaves an empty text and is skipped.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    // A zombie has already ended and merely waits to be reaped, so it does not count as running.
    if (parent == getpid() && state != 'Z') out.push_back(pid);
  }
  closedir(proc);
  return out;
}

struct Pair {
  NetUnit a, b;
  // The units are joined before they start, so that eth0 exists when the netkeepers report it. The
  // checks of start() do not abort; the result false lets the caller's ASSERT_TRUE end the test.
  bool up() {
    if (!joinUnits(a, 1, b, 2)) return false;
    EXPECT_TRUE(a.start()) << a.failure();
    EXPECT_TRUE(b.start()) << b.failure();
    return !testing::Test::HasFailure();
  }
};

TEST(TwoUnits, SignallingDatagramCrossesTheTestNetwork) {
  QN_IN_PRIVATE_NETWORK();
  Pair pair;
  ASSERT_TRUE(pair.up());
  auto telephonyA = pair.a.attach(6);
  auto telephonyB = pair.b.attach(6);

  // Each netkeeper reported its own eth0.
  const std::string records = waitCode(*telephonyA, 38);
  ASSERT_EQ(92u, records.size());
  EXPECT_EQ(kAddressA, readU32(records, 0));
  EXPECT_EQ(0xFFFFFF00u, readU32(records, 4));
  // The hardware address as a 64-bit number, low half first: 02:00:00:00:99:01 is 0x020000009901,
  // which splits into 0x00009901 and 0x0200. It follows three 32-bit fields, hence offset 12.
  EXPECT_EQ(u32(0x00009901) + u32(0x0200), records.substr(12, 8));
  EXPECT_EQ(std::string("\0\1\1", 3), records.substr(20, 3));

  std::unique_ptr<Capture> capture;
  {
    // The capture is created inside B's namespace, so its eth0 is B's end of the pair and the
    // datagram is seen after crossing.
    UnitNamespace::Scope inB(pair.b.space());
    capture = std::make_unique<Capture>("eth0", "udp", pair.b.core().root().real("/tmp/eth0.pcap"),
                                        kAddressA);
  }
  ASSERT_TRUE(capture->started());
  const std::string datagram = rvcpDatagram(300, 'r');
  QNTudpcommMsg msg(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  msg.putU32(71)
      .putU32(kAddressB)
      .putU16(kSignalling)
      .putBlock(datagram.data(), static_cast<int>(datagram.size()));
  ASSERT_EQ(0, telephonyA->sendMsg(msg, 2));
  const std::string body = waitCode(*telephonyB, 70);
  ASSERT_EQ(8 + datagram.size(), body.size());
  EXPECT_EQ(kAddressA, readU32(body, 0));
  EXPECT_EQ(u16(kSignalling) + u16(kSignalling), body.substr(4, 4));
  EXPECT_EQ(datagram, body.substr(8));
  {
    UnitNamespace::Scope inB(pair.b.space());
    const std::vector<std::string> seen = capture->fields(
        "udp.dstport != 9",
        {"eth.src", "ip.src", "udp.srcport", "ip.dst", "udp.dstport", "udp.length"});
    ASSERT_EQ(1u, seen.size()) << capture->output();
    // The UDP length counts its own header: 300 bytes of datagram plus 8.
    EXPECT_EQ("02:00:00:00:99:01\t10.99.0.1\t9150\t10.99.0.2\t9150\t308", seen[0]);
  }
}

TEST(TwoUnits, UpAndDownRepeatedlyLeavesNothing) {
  QN_IN_PRIVATE_NETWORK();
  const std::string linksBefore = commandOutput("ip -j link");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Declared inside the loop so that both units are torn down at the end of each round, before
    // the next one builds them again with the same addresses. The checks behind the loop therefore
    // see the state after three teardowns.
    Pair pair;
    ASSERT_TRUE(pair.up());
    auto telephonyB = pair.b.attach(6);
    {
      UnitNamespace::Scope inA(pair.a.space());
      WirePeer peer(kAddressA, 5000);
      peer.sendTo(kAddressB, kSignalling, rvcpDatagram(20));
    }
    EXPECT_EQ(kAddressA, readU32(waitCode(*telephonyB, 70)));
  }
  EXPECT_TRUE(children().empty());
  EXPECT_EQ(linksBefore, commandOutput("ip -j link"));
}

TEST(TwoUnits, DriverSendsToAProcessTypeAndKeepsTheBroadcasts) {
  QN_IN_PRIVATE_NETWORK();
  NetUnit unit;
  ASSERT_TRUE(unit.start()) << unit.failure();
  std::unique_ptr<UnitDriver> driver = unit.driver();
  ASSERT_TRUE(driver->attached());
  auto second = unit.driver();  // several shells may attach
  ASSERT_TRUE(second->attached());
  // The directory server for the codec, as the configuration store sends it.
  ASSERT_TRUE(driver->send(132, std::string("127.0.0.30\0", 11) + u16(24308), 2));
  EXPECT_TRUE(unit.codec().waitFor({{"dir", "\"tx\""}, {"code", "24"}, {"hex", "\"1e00007f\""}}));
  // Each driver heard the types present when it attached (codec, shell, netkeeper and
  // the hub's own bit); a client attaching later is announced to both.
  auto telephony = unit.attach(6);
  const std::string present = u32(1u | 1u << 2 | 1u << 5 | 1u << 9);
  // The first driver gets three messages 12: the full set 1 + 4 + 32 + 512 = 549, then bit 5 alone
  // for the second driver and bit 6 alone for telephony. The second driver starts with the same
  // full set, since its own type is already in it.
  EXPECT_EQ(present, driver->waitFor(12));
  EXPECT_EQ(u32(1u << 5), driver->waitFor(12));
  EXPECT_EQ(u32(1u << 6), driver->waitFor(12));
  EXPECT_EQ(present, second->waitFor(12));
  EXPECT_EQ(u32(1u << 6), second->waitFor(12));
  EXPECT_EQ(3u, driver->count(12));
}

TEST(TwoUnits, UnitStartsWithItsCallEngine) {
  QN_IN_PRIVATE_NETWORK();
  NetUnit unit;
  ASSERT_TRUE(unit.start({"--text", "G.722"}, NetUnit::Engine::real)) << unit.failure();
  // telephony was there before the codec attached: the codec's texts went to it at once.
  EXPECT_TRUE(unit.codec().waitFor({{"dir", "\"tx\""}, {"code", "95"}, {"dest", "6"}}));
  EXPECT_TRUE(unit.watch()->waitPresent(2));
  EXPECT_TRUE(unit.watch()->waitPresent(9));
  EXPECT_NE(std::string::npos,
            unit.core().root().readFile("/var/log/telephony.out").find("Started up."));
}

// Started by the next test, which kills it once its units run.
TEST(TwoUnits, DISABLED_HoldsTwoUnitsUntilKilled) {
  const char* ready = std::getenv("QN_UNITS_READY_FILE");
  ASSERT_NE(nullptr, ready);
  Pair pair;
  ASSERT_TRUE(pair.up());
  std::ofstream out(ready);
  out << getpid() << "\n";
  for (pid_t pid : children()) out << pid << "\n";
  // The loop below never ends, so no destructor would flush the stream; without this close the ids
  // might never reach the waiting test.
  out.close();
  for (;;) pause();
}

TEST(TwoUnits, KilledMidRunLeavesNothing) {
  QN_IN_PRIVATE_NETWORK();
  const std::string linksBefore = commandOutput("ip -j link");
  char self[4096] = {};
  // readlink writes no terminator. The zeroed buffer and the size less one keep the path a valid
  // string.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  UnitRoot root;
  const std::string ready = root.real("/tmp/ready");
  // Set just around the spawn: the helper inherits the variable, and later children do not.
  setenv("QN_UNITS_READY_FILE", ready.c_str(), 1);
  const pid_t run = spawn({self, "--gtest_also_run_disabled_tests",
                           "--gtest_filter=TwoUnits.DISABLED_HoldsTwoUnitsUntilKilled"},
                          root.real("/tmp/run.out").c_str(), true);
  unsetenv("QN_UNITS_READY_FILE");
  ASSERT_GT(run, 0);
  std::vector<pid_t> started;
  // 2 holders, 2 x (core, codec, netkeeper).
  ASSERT_TRUE(qntest::waitUntil(
      "the helper's 8 process ids",
      [&] {
        std::ifstream in(ready);
        started.clear();
        for (pid_t pid = 0; in >> pid;) started.push_back(pid);
        return started.size() >= 8;
      },
      std::chrono::seconds(30), std::chrono::milliseconds(20)))
      << root.readFile("/tmp/run.out");
  kill(run, SIGKILL);
  // SIGKILL cannot be caught, so none of the helper's destructors run. It must also be reaped
  // here, because a zombie still answers the existence probe kill(pid, 0) below.
  waitChild(run, std::chrono::seconds(5));
  for (pid_t pid : started)
    EXPECT_TRUE(qntest::waitUntil(
        "the end of process " + std::to_string(pid), [pid] { return kill(pid, 0) != 0; },
        std::chrono::seconds(10)));
  std::string links;
  EXPECT_TRUE(qntest::waitUntil(
      "the namespaces' links to go",
      [&] { return (links = commandOutput("ip -j link")) == linksBefore; },
      std::chrono::seconds(10), std::chrono::milliseconds(20)))
      << links;
}

}  // namespace
}  // namespace qntest
