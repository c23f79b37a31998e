// The routing client against a daemon end of the test on 127.0.0.1: the start batch,
// the settings batches with their log lines, the output mirror, every indication with
// its variable updates and GPIO inputs, malformed and overlong lines, and a daemon that
// closes the connection.
#include <poll.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/tessline/QNTtlDriverErrors.h"
#include "RecordingSink.h"
#include "StartBatch.h"
#include "app/common/MessageCodes.h"
#include "hardware/hw/HWparallelPort.h"
#include "hardware/hw/TLio.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/TcpPeer.h"
#include "support/UnitRoot.h"

namespace {

using hwtest::kStartBatch;
using platform::SimPanel;

class TLioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimPanel::configure(platform::SimPanelConfig{});
    SimPanel::setParallelInputs(0);
    SimPanel::setParallelOutputs(0);
    port.open();
    // The client is pointed at the test's own listening port before a test connects.
    tl.driver().setPort(daemon.port());
  }
  // Connects, takes the start batch and registers the client on a loop.
  void start() {
    // One thread can play both ends, because the system completes the connection for a listening
    // socket before accept() is called. The start batch is then read to its exact length, so that
    // none of it turns up in a later drain().
    ASSERT_EQ(0, tl.connect());
    ASSERT_TRUE(daemon.accept());
    ASSERT_EQ(kStartBatch, daemon.read(std::string(kStartBatch).size()));
    ASSERT_EQ(1, loop.addRcv(&tl, tl.socket()));
    sink.clear();
  }
  // The daemon's bytes, handled as the select loop would once they are readable.
  void fromDaemon(const std::string& bytes, int64_t now = 0) {
    ASSERT_TRUE(daemon.write(bytes));
    pollfd p{tl.socket(), POLLIN, 0};
    // Waits until the bytes have arrived, as onReceive() is called here without a select loop that
    // would have checked.
    ASSERT_EQ(1, poll(&p, 1, 2000));
    tl.onReceive(now);
  }
  // Runs the loop's timers that are due at the loop's clock.
  void runTimers() {
    // Empty sets mean that no socket counts as ready, which leaves only the timers to run.
    fd_set none;
    FD_ZERO(&none);
    loop.dispatch(none, none, none, 0);
  }
  size_t count(const std::string& prefix) const {
    size_t n = 0;
    // rfind() from position 0 can match only at the start, so this is a prefix test.
    for (const std::string& l : sink.lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  std::string applied() {
    tl.applyConfig();
    return daemon.drain();
  }
  bool logged(const std::string& line) const {
    for (const std::string& l : sink.lines)
      if (l == line) return true;
    return false;
  }

  qntest::UnitRoot root;
  qntest::TcpPeer daemon;
  RecordingSink sink;
  HWparallelPort port{sink};
  // Built after port and sink, which it is given, and therefore destroyed before them.
  TLio tl{&port, sink};
  int64_t loopNow = 0;
  // The loop's time is loopNow, which stands still until a test assigns it.
  QNTselFDSET loop{[this] { return loopNow; }};
};

TEST_F(TLioTest, NotConnectedSendsNothingAndKeepsTheChanges) {
  // Nothing is expected to listen on port 1, so the connection fails, yet the client counts as
  // started. The change bits stay set because they are cleared only once a batch has gone out, as
  // SettingsBatches shows.
  tl.driver().setPort(1);
  EXPECT_EQ(kTlConnectFailed, tl.connect());
  EXPECT_TRUE(tl.started());
  tl.xmt = 5;
  tl.changes = TLio::kChangedXmt;
  tl.applyConfig();
  EXPECT_EQ(TLio::kChangedXmt, tl.changes);
  EXPECT_EQ(kTlNotSent, tl.mirrorOutputs(0x01));
  EXPECT_TRUE(sink.lines.empty()) << "no daemon: nothing to log";
}

// The rows share one client and build on each other, so their order matters: stream 5 of the first
// row is still in the last row's batch.
TEST_F(TLioTest, SettingsBatches) {
  start();
  struct Case {
    const char* what;
    void (*set)(TLio&);
    const char* batch;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"transmit stream only",
       [](TLio& t) {
         // A positive stream number goes into the 239.192 block: 5 becomes 239.192.0.5.
         t.xmt = 5;
         t.changes = TLio::kChangedXmt;
       },
       "BEGIN\nSRC 1 PSNM:\"Orvane\" RTPE:1 RTPA:\"239.192.0.5\" NCHN:2 INGN:0 SHAB:0 "
       "RTPP:240\nEXE\n",
       {"1:TLRD cfg: -SRC/xmt name:Orvane -SRC/xmt chan:5 -DST/rcv name:unknown -DST/rcv "
        "chan:0 +IP:0.0.0.0 -GPIO-0: GPIO-1: -AutoFB:0"}},
      {"auto-backfeed",
       [](TLio& t) {
         t.autoBackfeed = true;
         t.changes = TLio::kChangedBackfeed;
       },
       "BEGIN\nDST 1 NAME:\"unknown\" INGN:0 ADDR:\"239.193.0.5\" NCHN:2\nEXE\n",
       {"1:TLRD cfg: -SRC/xmt name:Orvane -SRC/xmt chan:5 -DST/rcv name:unknown -DST/rcv "
        "chan:0 -IP:0.0.0.0 -GPIO-0: GPIO-1: +AutoFB:1",
        "1:TLRD autobackfeed: rcv/DST channel is 0x10005"}},
      {"GPIO sources",
       [](TLio& t) {
         t.autoBackfeed = false;
         t.setGpioSource(0, "10.0.0.7/3");
         t.setGpioSource(1, "");
       },
       "BEGIN\nCFG GPO 1 SRCA:\"10.0.0.7/3\" NAME:\"Orvane\"\nCFG GPO 2 SRCA:\"0.0.0.0/0\" "
       "NAME:\"Orvane\"\nEXE\n",
       {"1:TLRD cfg: -SRC/xmt name:Orvane -SRC/xmt chan:5 -DST/rcv name:unknown -DST/rcv "
        "chan:0 -IP:0.0.0.0 -GPIO-0:10.0.0.7/3 GPIO-1: -AutoFB:0"}},
      {"device name only",
       [](TLio& t) {
         // This change alone produces no command, but the empty frame is still sent.
         t.devName = "Studio";
         t.changes = TLio::kChangedDevName;
       },
       "BEGIN\nEXE\n",
       {"1:TLRD cfg: +SRC/xmt name:Studio -SRC/xmt chan:5 -DST/rcv name:unknown -DST/rcv "
        "chan:0 -IP:0.0.0.0 -GPIO-0:10.0.0.7/3 GPIO-1: -AutoFB:0"}},
      {"address, names and receive stream",
       [](TLio& t) {
         t.nicAddress = 0x0A000102;
         // The name is cut to 16 characters, "A source name lo". A new source name also repeats
         // both GPO lines, since they carry it.
         t.srcName = "A source name longer than 16";
         t.dstName = "Far";
         // A negative stream stands for the 239.193 block, so -7 becomes 239.193.0.7.
         t.rcv = -7;
         t.changes =
             TLio::kChangedNic | TLio::kChangedSrcName | TLio::kChangedDstName | TLio::kChangedRcv;
       },
       "BEGIN\nSET NIC_IPADDR:\"10.0.1.2\"\nSRC 1 PSNM:\"A source name lo\" RTPE:1 "
       "RTPA:\"239.192.0.5\" NCHN:2 INGN:0 SHAB:0 RTPP:240\nDST 1 NAME:\"Far\" INGN:0 "
       "ADDR:\"239.193.0.7\" NCHN:2\nCFG GPO 1 SRCA:\"10.0.0.7/3\" NAME:\"A source name "
       "lo\"\nCFG GPO 2 SRCA:\"0.0.0.0/0\" NAME:\"A source name lo\"\nEXE\n",
       {"1:TLRD cfg: -SRC/xmt name:A source name lo +SRC/xmt chan:5 +DST/rcv name:Far "
        "+DST/rcv chan:-7 -IP:10.0.1.2 +GPIO-0:10.0.0.7/3 GPIO-1: -AutoFB:0"}},
      {"a quote in a name",
       [](TLio& t) {
         // In the commands the quote and the angle brackets turn into underscores, otherwise the
         // quote would end the field early and the rest would read as further fields. The log line
         // shows the name as it was set.
         t.srcName = "Q\" RTPE:0 <x>";
         t.changes = TLio::kChangedSrcName;
       },
       "BEGIN\nSRC 1 PSNM:\"Q_ RTPE:0 _x_\" RTPE:1 RTPA:\"239.192.0.5\" NCHN:2 INGN:0 SHAB:0 "
       "RTPP:240\nCFG GPO 1 SRCA:\"10.0.0.7/3\" NAME:\"Q_ RTPE:0 _x_\"\nCFG GPO 2 "
       "SRCA:\"0.0.0.0/0\" NAME:\"Q_ RTPE:0 _x_\"\nEXE\n",
       {"1:TLRD cfg: -SRC/xmt name:Q\" RTPE:0 <x> +SRC/xmt chan:5 -DST/rcv name:Far -DST/rcv "
        "chan:-7 -IP:10.0.1.2 -GPIO-0:10.0.0.7/3 GPIO-1: -AutoFB:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.clear();
    c.set(tl);
    EXPECT_EQ(c.batch, applied());
    EXPECT_EQ(c.lines, sink.lines);
    EXPECT_EQ(0u, tl.changes);
  }
  // The GPIO sources switched the nibble overrides: low on, high off.
  SimPanel::setParallelInputs(0xFF);
  port.inputStep();
  EXPECT_EQ(0xF0u, port.inputByte()) << "the low override's value is 0 until the daemon tells";
  fromDaemon("GPO 1 LLLLx\n");
  EXPECT_EQ(0xFFu, port.inputByte()) << "a low pin reads as an active input";
  fromDaemon("GPO 1 HHHHx\n");
  EXPECT_EQ(0xF0u, port.inputByte()) << "the low nibble follows GPO 1";
  fromDaemon("GPO 2 HHHHx\n");
  EXPECT_EQ(0xF0u, port.inputByte()) << "the high nibble has no override";
  // The daemon's form of "no source" switches the override off, as an empty text does.
  tl.setGpioSource(0, "0.0.0.0/0");
  applied();
  port.inputStep();
  EXPECT_EQ(0xFFu, port.inputByte());
  tl.setGpioSource(0, "10.0.0.7/3");
  applied();
  port.inputStep();
  EXPECT_EQ(0xF0u, port.inputByte());
  // An invalid source is logged and leaves the override as it was.
  sink.clear();
  tl.setGpioSource(0, "abc");
  applied();
  EXPECT_TRUE(logged("1:Invalid GPIO source: (abc): -4734"));
  port.inputStep();
  EXPECT_EQ(0xF0u, port.inputByte());
}

TEST_F(TLioTest, MirrorOfTheOutputs) {
  start();
  // A set output is written as L, an unset one as H, starting with bit 0. Bits 0 to 3 go to GPI 1
  // and bits 4 to 7 to GPI 2.
  EXPECT_EQ(0, tl.mirrorOutputs(0x01));
  EXPECT_EQ("BEGIN\nGPI 1 LHHHx\nGPI 2 HHHHx\nEXE\n", daemon.drain());
  // The port mirrors every change of its output register, and only changes.
  port.setMirror(&tl);
  // Codes on bits 0 and 7 make 0x81, so GPI 1 starts with L and GPI 2 has L in its fourth place.
  const uint8_t codes[8] = {1, 0, 0, 0, 0, 0, 0, 1};
  port.setOutputFunctions(codes);
  EXPECT_EQ("BEGIN\nGPI 1 LHHHx\nGPI 2 HHHLx\nEXE\n", daemon.drain());
  port.setOutputFunctions(codes);
  EXPECT_EQ("", daemon.drain(100));
  // tl is destroyed before port, so the port must not keep a pointer to it.
  port.setMirror(nullptr);
}

TEST_F(TLioTest, GpoStatesDriveTheNibbleOfTheirParity) {
  start();
  port.setOverrideEnable(1, true);
  // Pin 1 is the lowest bit of the nibble and L counts as 1. Pins 3 and 4 are low, which sets
  // inputs 6 and 7: 0xC0. The port reports the new byte at once, without an inputStep().
  fromDaemon("GPO 2 HHLLx\n");
  EXPECT_EQ(0xC0u, port.inputByte() & 0xF0) << "inputs 4 and 5 read 0, 6 and 7 read 1";
  ASSERT_FALSE(sink.sent.empty());
  EXPECT_EQ(ipd_hw_ppStatus, sink.sent.back().code);
  sink.clear();
  fromDaemon("GPO 4 LLLLx\n");
  EXPECT_EQ(0xF0u, port.inputByte() & 0xF0) << "port 4 lands on the high nibble";
  port.setOverrideEnable(0, true);
  // Odd ports drive the low nibble, even ones the high nibble. Pins 2 and 4 are low, giving 0xA,
  // while the high nibble keeps the 0xF from port 4: 0xFA.
  fromDaemon("GPO 3 HLHLx\n");
  EXPECT_EQ(0xFAu, port.inputByte()) << "port 3 lands on the low nibble";
  fromDaemon("GPO 1 LLLLH\n");
  EXPECT_EQ(0xFFu, port.inputByte()) << "pin 5 is not an input";
}

TEST_F(TLioTest, SourceIndications) {
  start();
  tl.xmt = 5;
  fromDaemon("SRC 1 PSNM:\"Desk\" RTPE:1 RTPA:\"239.192.0.5\" NCHN:2\n");
  // Source 2 has stream 9, yet the log's "prev" stays 5, because only source 1 stands for the
  // transmit setting.
  fromDaemon("SRC 2 PSNM:\"Other\" RTPE:1 RTPA:\"239.192.0.9\" NCHN:2\n");
  EXPECT_TRUE(sink.variables.empty()) << "same stream, or another source: only logged";
  EXPECT_EQ((std::vector<std::string>{"1:TL-SRC 1 indication: stream=5 name=Desk chans=2 prev=5",
                                      "1:TL-SRC 2 indication: stream=9 name=Other chans=2 prev=5"}),
            sink.lines);
  sink.clear();
  // Variable 46 takes the stream and 80 the name. The address differs from the old one only in its
  // block, and that is enough for a change from 5 to -5.
  fromDaemon("SRC 1 PSNM:\"Desk\" RTPE:1 RTPA:\"239.193.0.5\" NCHN:2\n");
  EXPECT_EQ((std::vector<std::string>{"46:l:-5", "80:s:Desk"}), sink.variables)
      << "the second block is a negative stream";
  EXPECT_EQ(-5, tl.xmt);
  sink.clear();
  fromDaemon("SRC 1 PSNM:\"Desk\" RTPE:1 RTPA:\"10.1.2.3\" NCHN:2\n");
  EXPECT_TRUE(sink.variables.empty());
  EXPECT_TRUE(logged("3:TL-SRC indication: Invalid multicast IP 0xA010203"));
  // With auto-backfeed the new stream goes back at once as destination 1.
  tl.autoBackfeed = true;
  sink.clear();
  fromDaemon("SRC 1 PSNM:\"Desk 2\" RTPE:1 RTPA:\"239.192.0.12\" NCHN:2\n");
  EXPECT_EQ((std::vector<std::string>{"46:l:12", "80:s:Desk 2"}), sink.variables);
  // This goes out as a single line, without the BEGIN and EXE frame of a settings batch.
  EXPECT_EQ("DST 1 NAME:\"unknown\" INGN:0 ADDR:\"239.193.0.12\" NCHN:2\n", daemon.drain());
  EXPECT_TRUE(logged("1:TL-SRC change in auto-backfeed: DST = 0x1000C"));
  // The destination that auto-backfeed sends is not kept as the receive setting, which stays 0.
  EXPECT_EQ(0, tl.rcv);
  EXPECT_EQ(0u, tl.changes) << "the daemon has the values already";
}

TEST_F(TLioTest, DestinationIndications) {
  start();
  fromDaemon("DST 1 NAME:\"Far\" ADDR:\"239.193.0.7\" NCHN:2\n");
  EXPECT_EQ((std::vector<std::string>{"47:l:-7", "81:s:Far"}), sink.variables);
  // The log gives the number without its block, 7, while the variable and rcv carry the sign: -7.
  EXPECT_TRUE(logged("1:TL-DST 1 indiation: stream=7 name=Far chans=2 prev=0"));
  EXPECT_EQ(-7, tl.rcv);
  sink.clear();
  fromDaemon("DST 1 NAME:\"Bad\" ADDR:\"10.1.2.3\" NCHN:2\n");
  EXPECT_TRUE(sink.variables.empty());
  EXPECT_TRUE(logged("3:TL-DST indication: Invalid multicast IP 0xA010203"));
  EXPECT_EQ(-7, tl.rcv);
  tl.autoBackfeed = true;
  sink.clear();
  // A destination set at the daemon ends auto-backfeed: variable 48 goes to 0 first, then the
  // stream and the name follow. The port number after the address is accepted, and the second
  // line, for destination 2, changes no variable.
  fromDaemon("DST 1 NAME:\"Chosen\" ADDR:\"239.192.0.3:5004\" NCHN:2\nDST 2 ADDR:239.192.0.4\n");
  EXPECT_EQ((std::vector<std::string>{"48:u:0", "47:l:3", "81:s:Chosen"}), sink.variables);
  EXPECT_FALSE(tl.autoBackfeed);
}

TEST_F(TLioTest, GpoSourceIndications) {
  start();
  // GPO 1 and 2 map to the variables 77 and 78 and to the client's two source fields. GPO 3 has
  // neither and is only logged.
  fromDaemon("CFG GPO 1 SRCA:\"10.0.0.9/2\" NAME:\"x\"\nCFG GPO 2 SRCA:\"17\"\n");
  fromDaemon("CFG GPO 3 SRCA:\"18\"\n");
  EXPECT_EQ((std::vector<std::string>{"77:s:10.0.0.9/2", "78:s:17"}), sink.variables);
  EXPECT_EQ("10.0.0.9/2", tl.gpioSrc1);
  EXPECT_EQ("17", tl.gpioSrc2);
  EXPECT_TRUE(logged("1:CFG-GPO 3 indication: 18"));
  // No change bit is set, so a later applyConfig() does not send the daemon's own values back to
  // it.
  EXPECT_EQ(0u, tl.changes);
}

TEST_F(TLioTest, MalformedPartialAndOverlongLines) {
  start();
  // An unknown word and a VER line with an empty field are both logged in full. The third line has
  // no end yet and has to wait in the reader.
  fromDaemon("HELLO there\nVER TLRP:1 NSRC:\nDST 1 NAME:\"Fa");
  EXPECT_TRUE(logged("1:TL Fatal analyse error: HELLO there"));
  EXPECT_TRUE(logged("1:TL Fatal analyse error: VER TLRP:1 NSRC:"));
  EXPECT_TRUE(sink.variables.empty()) << "the DST line is not complete yet";
  // The rest completes the name to "Far". The carriage return before the line end is not taken as
  // part of the line's content.
  fromDaemon("r\" ADDR:\"239.192.0.2\"\r\n");
  EXPECT_EQ((std::vector<std::string>{"47:l:2", "81:s:Far"}), sink.variables);
  // A line longer than the reader's buffer, then a normal one.
  sink.clear();
  // The overlong line is dropped as a whole: "prev=2" in the next indication shows that it changed
  // nothing. That indication has no name and no channel count, which read as empty and 0.
  fromDaemon("DST 1 NAME:\"" + std::string(250, 'n') + "\"\nDST 1 ADDR:\"239.192.0.3\"\n");
  EXPECT_EQ((std::vector<std::string>{"3:TL reply line too long: dropped",
                                      "1:TL-DST 1 indiation: stream=3 name= chans=0 prev=2"}),
            sink.lines);
  // 1500 bytes without a line end, more of the same line, then a normal one.
  sink.clear();
  // One line spread over three reads: the reader has to remember that it is dropping until the
  // line end arrives, or each piece would be logged again and "zz" would be taken for a line.
  fromDaemon(std::string(1500, 'z'));
  fromDaemon(std::string(700, 'z'));
  fromDaemon("zz\nCFG GPO 1 SRCA:\"5\"\n");
  EXPECT_EQ((std::vector<std::string>{"77:s:5"}), sink.variables);
  size_t dropped = 0;
  for (const std::string& l : sink.lines) dropped += l == "3:TL reply line too long: dropped";
  EXPECT_EQ(1u, dropped) << "one log line for the one overlong line";
}

TEST_F(TLioTest, DaemonClosingLeavesTheLoopOnceAndQuietly) {
  start();
  daemon.closePeer();
  pollfd p{tl.socket(), POLLIN, 0};
  // A connection closed by the other end also polls as readable; the read then finds the end of
  // the stream.
  ASSERT_EQ(1, poll(&p, 1, 2000));
  tl.onReceive(0);
  EXPECT_EQ((std::vector<std::string>{"3:Connection to TL daemon lost, error -4737"}), sink.lines);
  EXPECT_FALSE(tl.connected());
  EXPECT_EQ(nullptr, tl.loop()) << "no longer in the select set";
  sink.clear();
  tl.xmt = 9;
  // A change after the loss is neither sent nor logged, so the one line about the lost connection
  // stays the only one.
  tl.changes = TLio::kChangedXmt;
  tl.applyConfig();
  EXPECT_EQ(kTlNotSent, tl.mirrorOutputs(0x03));
  EXPECT_TRUE(sink.lines.empty());
}

TEST_F(TLioTest, FailedSendClosesTheLinkOnce) {
  start();
  daemon.closePeer();
  int r = 0;
  // The first send after the peer has closed can still succeed, because the system takes the bytes
  // before it learns that nobody receives them. Hence up to 50 attempts, ending at the first
  // failure.
  for (int i = 0; i < 50 && r == 0; ++i) r = tl.mirrorOutputs(static_cast<uint8_t>(i));
  EXPECT_EQ(kTlNotSent, r);
  EXPECT_FALSE(tl.connected());
  EXPECT_EQ(nullptr, tl.loop());
  EXPECT_EQ((std::vector<std::string>{"3:Connection to TL daemon lost, error -4739"}), sink.lines);
}

TEST_F(TLioTest, AFloodOfUnreadableLinesIsLoggedAFewAtATimeWithItsControlBytesEscaped) {
  start();
  std::string flood;
  // Each line holds an escape, a bell, a backslash and a delete character. In the log the control
  // bytes become \x1b, \x07 and \x7f, and the backslash is doubled so that it cannot be mistaken
  // for the start of such an escape.
  for (int i = 0; i < 40; ++i) flood += "\x1b[2J\aBAD\\" + std::to_string(i) + "\x7f\r\n";
  fromDaemon(flood, 5'000'000);
  // A copy, because the sink goes on recording and the size is compared again further down.
  const std::vector<std::string> shown = sink.lines;
  ASSERT_EQ(static_cast<size_t>(TLlogBudget::kLinesPerInterval), shown.size());
  EXPECT_EQ("1:TL Fatal analyse error: \\x1b[2J\\x07BAD\\\\0\\x7f", shown[0]);
  for (const std::string& l : shown)
    for (char c : l) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << l;
  // Overlong lines share the budget; the link stays up and still reads good lines.
  fromDaemon(std::string(300, 'o') + "\nCFG GPO 1 SRCA:\"5\"\n", 5'400'000);
  EXPECT_EQ((std::vector<std::string>{"77:s:5"}), sink.variables);
  EXPECT_EQ(shown.size(), sink.lines.size() - 1) << "only the indication's own line";
  EXPECT_TRUE(tl.connected());
  // The interval's end tells the count once, from the loop's timer.
  int64_t earliest = -1;
  fd_set w, r, e;
  loop.prepare(w, r, e, earliest);
  EXPECT_EQ(6'000'000, earliest);
  loopNow = 6'000'000;
  runTimers();
  // Of the 40 lines five were logged, which leaves 35; the overlong line makes it 36.
  EXPECT_EQ(1u, count("1:TL Fatal analyse error: 36 more unreadable lines not logged"));
  runTimers();
  EXPECT_EQ(1u, count("1:TL Fatal analyse error: 36 more"));
  // The next interval has its own budget; a count that the timer did not tell yet is
  // told before the interval's first line.
  sink.clear();
  fromDaemon(flood, 6'100'000);
  // The interval begun at 6.1 s ended at 7.1 s, but no timer ran. The log therefore holds five
  // lines, the count of 35 at index 5, and then this line.
  fromDaemon("ONE MORE\n", 7'200'000);
  EXPECT_EQ(TLlogBudget::kLinesPerInterval + 2u, sink.lines.size());
  EXPECT_EQ("1:TL Fatal analyse error: 35 more unreadable lines not logged", sink.lines.at(5));
  EXPECT_EQ("1:TL Fatal analyse error: ONE MORE", sink.lines.back());
}

}  // namespace
