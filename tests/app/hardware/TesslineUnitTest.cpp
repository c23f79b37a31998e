// The built core and hardware with the routing-daemon stand-in on port 93 of the test's
// private network: the start batch in one send (seen with strace), the settings batches,
// indications back to the core, GPO states driving the inputs, a daemon that closes, an
// overlong line and a name with a quote.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HardwareProcess.h"
#include "StartBatch.h"
#include "support/CoreUnit.h"
#include "support/StandIn.h"

namespace {

using namespace hwtest;
using qntest::readU32;
using qntest::StandIn;
using qntest::u32;

constexpr uint16_t kControlPort = 9393;

// A JSON string value of the record as written, without its quotes and escapes.
std::string unquote(const std::string& json) {
  std::string out;
  for (size_t i = 1; i + 1 < json.size(); ++i) {
    if (json[i] != '\\') {
      out += json[i];
      continue;
    }
    const char c = json[++i];
    if (c == 'n') {
      out += '\n';
    } else if (c == 'r') {
      out += '\r';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'u') {
      out += static_cast<char>(std::stoi(json.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      out += c;
    }
  }
  return out;
}

struct Daemon {
  Daemon(qntest::UnitRoot& root, std::vector<std::string> args = {})
      : stand(StandIn("tessline", root.real("/var/log/tessline.rec"), kControlPort, args,
                      root.real("/var/log/tessline.out"))) {
    EXPECT_TRUE(stand.waitReady());
  }
  void command(const std::string& text) { EXPECT_EQ("ok", stand.command(text)); }
  // The received lines by segment.
  std::map<int, std::vector<std::string>> segments() const {
    std::map<int, std::vector<std::string>> out;
    for (const std::string& line : stand.find({{"event", "\"line\""}}))
      out[std::stoi(qntest::recordField(line, "segment"))].push_back(
          unquote(qntest::recordField(line, "text")));
    return out;
  }
  // Every received line in order.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const std::string& line : stand.find({{"event", "\"line\""}}))
      out.push_back(unquote(qntest::recordField(line, "text")));
    return out;
  }
  // Polls until these lines arrived one after the other.
  bool waitBatch(const std::vector<std::string>& batch, int timeoutMs = 5000) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
      const std::vector<std::string> all = lines();
      if (std::search(all.begin(), all.end(), batch.begin(), batch.end()) != all.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  StandIn stand;
};

// A message 15 at the client that holds the item, within the deadline.
bool waitVariable(QNTudpClient& client, const std::string& itemBytes, int timeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    const std::string m = waitCode(client, 15, 200);
    if (m.find(itemBytes) != std::string::npos) return true;
  }
  return false;
}

// Hardware connected to the daemon, and the daemon's answers to the start batch handled
// (they set the GPIO sources and would race with the test's own settings).
void linked(HardwareUnit& hw, Daemon& daemon) {
  ASSERT_TRUE(hw.unit.log().waitFor("Connected successfully to TL daemon")) << hw.output();
  ASSERT_TRUE(daemon.stand.waitFor({{"event", "\"log\""}, {"text", "\"connected\""}}));
  ASSERT_TRUE(hw.unit.log().waitFor("TL-DST 1 indiation")) << hw.output();
}

// How many log lines of the hardware process hold the text.
size_t logged(HardwareUnit& hw, const std::string& text) {
  size_t n = 0;
  for (const std::string& line : hw.unit.log().drain()) n += line.find(text) != std::string::npos;
  return n;
}

// Whether this process runs under a tracer.
bool tracedItself() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  return false;
}

std::vector<std::string> split(const char* batch) {
  std::vector<std::string> out;
  std::istringstream in(batch);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

TEST(TesslineUnit, StartBatchIsOneSendAndSettingsGiveTheirBatches) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot scratch;
  const std::string trace = scratch.real("/tmp/strace.out");
  std::unique_ptr<Daemon> daemon;
  // Under a tracer of its own (the suite's syscall check) strace cannot trace hardware:
  // then only the daemon's first segment shows the batch.
  const bool traced = tracedItself();
  HardwareOptions options;
  if (!traced) {
    options.launcher = {
        "/usr/bin/strace", "-f", "-qq", "-e", "trace=sendto", "-s", "4096", "-o", trace};
  }
  qntest::UnitRoot daemonRoot;
  daemon = std::make_unique<Daemon>(daemonRoot);
  HardwareUnit hw(options);
  ASSERT_TRUE(hw.unit.log().waitFor("Connected successfully to TL daemon")) << hw.output();
  // One send of the whole batch, BEGIN to EXE.
  std::string escaped;
  for (const char* p = kStartBatch; *p; ++p) {
    if (*p == '\n') {
      escaped += "\\n";
    } else if (*p == '"') {
      escaped += "\\\"";
    } else {
      escaped += *p;
    }
  }
  const std::string call =
      "\"" + escaped + "\", " + std::to_string(std::string(kStartBatch).size()) + ", MSG_NOSIGNAL";
  bool sent = traced;
  for (int i = 0; i < 100 && !sent; ++i) {
    std::ifstream in(trace);
    std::stringstream all;
    all << in.rdbuf();
    sent = all.str().find(call) != std::string::npos;
    if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(sent) << "no single sendto with the start batch";
  // The daemon read it in its first segment, in this order.
  ASSERT_TRUE(daemon->stand.waitFor({{"event", "\"line\""}, {"text", "\"EXE\""}}));
  const auto segments = daemon->segments();
  ASSERT_FALSE(segments.empty());
  const std::vector<std::string> first = segments.begin()->second;
  const std::vector<std::string> expected = split(kStartBatch);
  ASSERT_GE(first.size(), expected.size());
  EXPECT_EQ(expected, std::vector<std::string>(first.begin(), first.begin() + 13));

  linked(hw, *daemon);
  hw.variables(textItem(80, "Studio 1") + item(46, 'l', u32(5)));
  EXPECT_TRUE(daemon->waitBatch(
      {"BEGIN", "SRC 1 PSNM:\"Studio 1\" RTPE:1 RTPA:\"239.192.0.5\" NCHN:2 INGN:0 SHAB:0 RTPP:240",
       "CFG GPO 1 SRCA:\"0.0.0.0/0\" NAME:\"Studio 1\"",
       "CFG GPO 2 SRCA:\"0.0.0.0/0\" NAME:\"Studio 1\"", "EXE"}));
  EXPECT_TRUE(hw.unit.log().waitFor("TLRD cfg: -SRC/xmt name:Studio 1 +SRC/xmt chan:5"));
  hw.variables(item(48, 'u', u32(1)));
  EXPECT_TRUE(daemon->waitBatch(
      {"BEGIN", "DST 1 NAME:\"unknown\" INGN:0 ADDR:\"239.193.0.5\" NCHN:2", "EXE"}));
  EXPECT_TRUE(hw.unit.log().waitFor("TLRD autobackfeed: rcv/DST channel is 0x10005"));
  hw.variables(textItem(77, "10.0.0.7/3"));
  EXPECT_TRUE(daemon->waitBatch({"BEGIN", "CFG GPO 1 SRCA:\"10.0.0.7/3\" NAME:\"Studio 1\"",
                                 "CFG GPO 2 SRCA:\"0.0.0.0/0\" NAME:\"Studio 1\"", "EXE"}));
  hw.variables(textItem(78, "abc"));
  EXPECT_TRUE(hw.unit.log().waitFor("Invalid GPIO source: (abc): -4734"));
  // A name with a quote and brackets stays one field.
  hw.variables(textItem(80, "Q\" RTPE:0 <x>"));
  EXPECT_TRUE(daemon->waitBatch(
      {"BEGIN",
       "SRC 1 PSNM:\"Q_ RTPE:0 _x_\" RTPE:1 RTPA:\"239.192.0.5\" NCHN:2 INGN:0 SHAB:0 RTPP:240",
       "CFG GPO 1 SRCA:\"10.0.0.7/3\" NAME:\"Q_ RTPE:0 _x_\"", "EXE"}))
      << "the refused source is not sent";
}

TEST(TesslineUnit, IndicationsReachTheCore) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot daemonRoot;
  Daemon daemon(daemonRoot);
  HardwareUnit hw;
  linked(hw, daemon);
  daemon.command("src 1 239.193.0.5 Desk A");
  daemon.command("send-src 1");
  EXPECT_TRUE(waitVariable(*hw.ui, item(46, 'l', u32(static_cast<uint32_t>(-5)))));
  EXPECT_TRUE(waitVariable(*hw.ui, textItem(80, "Desk A")));
  daemon.command("dst 1 239.193.0.7 Far");
  daemon.command("send-dst 1");
  EXPECT_TRUE(waitVariable(*hw.ui, item(47, 'l', u32(static_cast<uint32_t>(-7)))));
  EXPECT_TRUE(waitVariable(*hw.ui, textItem(81, "Far")));
  daemon.command("gpocfg 2 17");
  daemon.command("send-gpocfg 2");
  EXPECT_TRUE(waitVariable(*hw.ui, textItem(78, "17")));
  daemon.command("dst 1 10.1.2.3 Bad");
  daemon.command("send-dst 1");
  EXPECT_TRUE(hw.unit.log().waitFor("TL-DST indication: Invalid multicast IP 0xA010203"));
}

TEST(TesslineUnit, GpoStatesSetTheInputs) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot daemonRoot;
  Daemon daemon(daemonRoot);
  HardwareUnit hw;
  linked(hw, daemon);
  auto html = hw.unit.attach(kHtml);  // completes the presence latch: one 116 first
  ASSERT_NE("", waitCode(*hw.ui, 116));
  hw.variables(textItem(77, "17"));
  ASSERT_TRUE(daemon.waitBatch({"BEGIN", "CFG GPO 1 SRCA:\"17\" NAME:\"Orvane\"",
                                "CFG GPO 2 SRCA:\"0.0.0.0/0\" NAME:\"Orvane\"", "EXE"}))
      << hw.output();
  // The override's value is 0 until the daemon tells: pins reported high read inactive.
  daemon.command("gpo 1 LLHHx");
  std::string status = waitCode(*hw.ui, 116);
  ASSERT_EQ(12u, status.size());
  EXPECT_EQ(0x03u, readU32(status, 8));
  daemon.command("gpo 2 LLLLx");
  daemon.command("gpo 4 HHHHx");
  EXPECT_EQ("", waitCode(*hw.ui, 116, 500)) << "the high nibble has no source";
  daemon.command("gpo 3 HHLLx");
  status = waitCode(*hw.ui, 116);
  ASSERT_EQ(12u, status.size());
  EXPECT_EQ(0x0Cu, readU32(status, 8)) << "port 3 lands on the low nibble";
}

TEST(TesslineUnit, DaemonClosingLeavesHardwareIdleAndAlive) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot daemonRoot;
  Daemon daemon(daemonRoot);
  HardwareUnit hw;
  linked(hw, daemon);
  daemon.command("close");
  // Closed (-4737), or reset (-4738) when the daemon closed before it read everything.
  ASSERT_TRUE(hw.unit.log().waitFor("Connection to TL daemon lost, error -473")) << hw.output();
  auto cpu = [&hw] {
    std::ifstream in("/proc/" + std::to_string(hw.hardware->pid()) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string f;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
      if (i >= 14) ticks += std::stol(f);
    return ticks;
  };
  const long before = cpu();
  // Output changes mirror to the gone daemon: the process lives on and reports them.
  for (uint8_t code : {1, 0, 1}) {
    hw.variables(block(31, std::string(1, static_cast<char>(code)) + std::string(7, '\0')));
    const std::string status = waitCode(*hw.ui, 116);
    ASSERT_EQ(12u, status.size()) << hw.output();
    EXPECT_EQ(code, readU32(status, 4));
  }
  hw.variables(item(46, 'l', u32(9)));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(hw.hardware->running());
  EXPECT_LT(cpu() - before, 50) << "no busy loop on a closed connection";
  EXPECT_EQ(1u, logged(hw, "Connection to TL daemon lost")) << "logged once";
}

TEST(TesslineUnit, OverlongLineThenANormalOne) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot daemonRoot;
  Daemon daemon(daemonRoot);
  HardwareUnit hw;
  linked(hw, daemon);
  daemon.command("overlong 3000");
  daemon.command("raw " + qntest::toHex("ZZ\r\nCFG GPO 2 SRCA:\"5\"\r\n"));
  EXPECT_TRUE(waitVariable(*hw.ui, textItem(78, "5"))) << hw.output();
  EXPECT_EQ(1u, logged(hw, "TL reply line too long: dropped"));
  // A line in parts.
  daemon.command("raw " + qntest::toHex("CFG GPO 1 SR"));
  daemon.command("raw " + qntest::toHex("CA:\"6\"\n"));
  EXPECT_TRUE(waitVariable(*hw.ui, textItem(77, "6")));
}

TEST(TesslineUnit, AFloodOfUnreadableLinesLeavesAFewEscapedLogLinesAndTheLinkUp) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot daemonRoot;
  Daemon daemon(daemonRoot);
  HardwareUnit hw;
  linked(hw, daemon);
  constexpr int kFlood = 30000;
  const auto start = std::chrono::steady_clock::now();
  daemon.command("flood " + std::to_string(kFlood) + " " +
                 qntest::toHex("\x1b]0;owned\x07 NOPE\r\n"));
  daemon.command("raw " + qntest::toHex("CFG GPO 2 SRCA:\"5\"\r\n"));
  ASSERT_TRUE(waitVariable(*hw.ui, textItem(78, "5"), 20000)) << "the link stays up";
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Every unreadable line is either shown or counted, once the last interval is over.
  const std::string shownLine = "TL Fatal analyse error: \\x1b]0;owned\\x07 NOPE";
  const std::string countTail = " more unreadable lines not logged";
  size_t shown = 0, lines = 0;
  long counted = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::istringstream out(hw.output());
    shown = lines = 0;
    counted = 0;
    for (std::string line; std::getline(out, line);) {
      if (line.find("TL Fatal analyse error: ") == std::string::npos) continue;
      ++lines;
      EXPECT_EQ(std::string::npos, line.find('\x1b')) << "escaped: " << line;
      if (line.find(shownLine) != std::string::npos) {
        ++shown;
      } else if (const size_t at = line.find(countTail); at != std::string::npos) {
        const size_t from = line.rfind(' ', at - 1) + 1;
        counted += std::stol(line.substr(from, at - from));
      }
    }
  } while (shown + counted < kFlood && std::chrono::steady_clock::now() < until);
  EXPECT_EQ(kFlood, static_cast<long>(shown) + counted);
  // At most five lines and one count a second, over the flood's time and the last count.
  EXPECT_LE(lines, static_cast<size_t>((seconds + 2) * 6)) << seconds << " s";
  EXPECT_GE(shown, 5u);
  EXPECT_TRUE(hw.hardware->running());
}

TEST(TesslineUnit, NoDaemonListening) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot daemonRoot;
  Daemon daemon(daemonRoot, {"--no-listen"});
  HardwareUnit hw;
  EXPECT_TRUE(hw.unit.log().waitFor("Cannot connect to TL daemon, error -4740")) << hw.output();
  hw.variables(block(31, std::string(1, '\x01') + std::string(7, '\0')));
  EXPECT_NE("", waitCode(*hw.ui, 116));
  EXPECT_TRUE(hw.hardware->running());
}

}  // namespace
