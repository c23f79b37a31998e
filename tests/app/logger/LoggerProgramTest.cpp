// The built collector in a private network: its modes and messages, UDP reception, the
// TCP link and the dumps that the unit's processes ask for. Peers are python3 stand-ins
// (logger_peer.py) and plain sockets of the test.
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTudpSocket.h"
#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/UnitNamespace.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;

// A fixed stamp lets the tests compare the output byte for byte, as the collector passes on the
// stamp that the sender wrote.
constexpr const char* kStamp = "2026-12-27 10:00:00.000 ";
const std::string kPeer = std::string(QN_SOURCE_DIR) + "/tests/app/logger/logger_peer.py";
// The target path follows directly after this text. The dump is compressed and appears under that
// path with .gz added.
const std::string kCommand = "Special-dump-to-compressed-file-remote-command: ";

std::string line(const std::string& channel, const std::string& text) {
  return kStamp + channel + "-1: " + text + "\n";
}

// A missing file reads as an empty string, so a test can poll an output that its process has not
// created yet.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether a socket of this network listens on the TCP port.
bool tcpListening(int port) {
  // A listening IPv6 socket stands in tcp6 alone, even if it takes IPv4 clients too, so both
  // tables are searched.
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string row;
    char local[16];
    // The tables print ports as four hex digits: 7996 becomes ":1F3C ".
    std::snprintf(local, sizeof local, ":%04X ", port);
    while (std::getline(in, row)) {
      const size_t at = row.find(local);
      // State 0A is LISTEN. The bound keeps the match in the local address column: in tcp6 the
      // colon before the local port is at position 38 and the one before the remote port at 76.
      if (at != std::string::npos && at < 50 && row.find(" 0A ") != std::string::npos) return true;
    }
  }
  return false;
}

// A bind that fails means that another socket holds UDP port 7997, where the collector receives.
bool udpTaken() {
  QNTudpSocket probe;
  return probe.bindAddr(QNTsockAddr::loopbackIPv4(7997), false) != 0;
}

// Lines from 127.0.0.1 (or the host given) through the stand-in.
void sendLines(const std::vector<std::string>& lines, const std::string& host = "127.0.0.1",
               const std::string& source = "") {
  std::string input;
  // The last character of each line is replaced by a newline, so the lines must come with their
  // own newline, as line() makes them.
  for (const std::string& l : lines) input += l.substr(0, l.size() - 1) + "\n";
  std::vector<std::string> argv{"python3", kPeer, "udp", host};
  if (!source.empty()) argv.push_back(source);
  int status = -1;
  qntest::commandOutput(argv, &status, input);
  EXPECT_EQ(0, status);
}

// What a remote collector receives: count lines within the time, and whether all came.
std::string readLink(int count, int seconds, int port = 7996, bool* complete = nullptr) {
  int status = -1;
  std::string text = qntest::commandOutput({"python3", kPeer, "tcp", std::to_string(port),
                                            std::to_string(count), std::to_string(seconds)},
                                           &status);
  if (complete != nullptr) *complete = status == 0;
  return text;
}

// A TCP client of the test that connects and reads nothing.
class StalledClient {
 public:
  explicit StalledClient(int port = 7996) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // A small receive buffer, set before the connect so that it already limits the window then.
    // The collector's sends get stuck sooner this way.
    int small = 4096;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A refused connection is a valid outcome here, which the tests read through connected().
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~StalledClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  // Whether the collector has ended this connection, without reading what waits.
  bool closedByPeer() const {
    // POLLRDHUP reports the end of the peer's side even while unread data waits, where a read
    // would first return that data. The timeout of 0 makes this a plain look at the present state.
    pollfd p{fd_, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Each test gets a unit root of its own. The collectors it starts are locals of the test body and
// are gone before root_ is, so none outlives the folder that holds its output.
class LoggerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Outside the private network root_ stays null. Each test therefore starts with
    // QN_IN_PRIVATE_NETWORK before it touches the root.
    if (!qntest::insidePrivateNetwork()) return;
    // The loopback interface of a new network namespace is down at first, and the peers here talk
    // over 127.0.0.1.
    ASSERT_TRUE(qntest::bringLoopbackUp());
    root_ = std::make_unique<qntest::UnitRoot>();
    // The third line is the version that the expected banners show.
    root_->writeFile("/flash/dovuvez/version.txt", "Orvane\ntest\n7.8.9\n");
  }

  std::string out(const std::string& name = "logger") const {
    return readFile(root_->real("/var/log/" + name + ".out"));
  }

  // A collector in server mode, ready when it holds both ports.
  std::unique_ptr<qntest::Program> startServer(const std::string& name = "logger") {
    // The output name is a parameter so that a server and a collector run by runOnce, which writes
    // to logger.out, do not share a file.
    auto p = std::make_unique<qntest::Program>(qntest::programPath("logger"),
                                               std::vector<std::string>{"server"},
                                               root_->real("/var/log/" + name + ".out"));
    EXPECT_TRUE(qntest::waitUntil("the collector's ports", [&] {
      // An exited collector ends the wait too, so a failed start shows at once with its output
      // instead of after the timeout. Both ports are needed: without the first a datagram would be
      // lost, without the second a client would be refused.
      return !p->running() || (udpTaken() && tcpListening(7996));
    }));
    EXPECT_TRUE(p->running()) << out(name);
    return p;
  }

  // Runs the collector with the words and standard input from the text: its status.
  int runOnce(const std::vector<std::string>& words, const std::string& input = "",
              std::chrono::milliseconds deadline = 10s) {
    const std::string in = root_->real("/var/log/input");
    root_->writeFile("/var/log/input", input);
    // The shell is there for the redirection of standard input. The first word after the script is
    // $0, the program, and the others are "$@". Through exec the collector takes over the shell's
    // process, so the status that waitChild gives is its own.
    std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" < \"$IN\"",
                                  qntest::programPath("logger")};
    argv.insert(argv.end(), words.begin(), words.end());
    // The child inherits the variable, which keeps the path out of the script text and clear of
    // quoting.
    setenv("IN", in.c_str(), 1);
    const pid_t pid = qntest::spawn(argv, root_->real("/var/log/logger.out").c_str());
    return qntest::waitChild(pid, deadline);
  }

  std::unique_ptr<qntest::UnitRoot> root_;
};

const char* const kUsageLines[] = {
    "Usage: logger ['server' [port]| 'interact' | <host/IP [port]>]",
    "When started without host/IP address this program listens for log messages",
    "from BriselIP processes and stores them in a RAM-resident ring-buffer.",
    "If 'server' is specified the logger runs in 'daemon' mode and doesn't",
    "produce any output. Use this mode if you intend to connect from another",
    "logger instance.",
    "If 'interact' is specified the logger runs in interactive mode and the user",
    "can replay and filter log messages.",
    "When started with an IP address it connects to a running logging server and",
    "uploads all log messages from the ring buffer. Then it enters interactive",
    "mode so that the user can display selected message 'channels', meaning the",
    "messages from certain BriselIP processes (ie. codec, telephony)",
};

TEST_F(LoggerProgramTest, UsageForNoWordsAndThreeWords) {
  QN_IN_PRIVATE_NETWORK();
  std::string usage;
  for (const char* l : kUsageLines) usage += std::string(l) + "\r\n";
  // Three words are one more than any mode takes. Like no words at all they give the usage text
  // and status 0, not a failure.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, std::vector<std::string>{"server", "7996", "x"}}) {
    SCOPED_TRACE(words.size());
    EXPECT_EQ(0, runOnce(words));
    EXPECT_EQ(usage, out());
  }
}

TEST_F(LoggerProgramTest, StartFailures) {
  QN_IN_PRIVATE_NETWORK();
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  } cases[] = {
      {{"10.0.0.1", "99999"}, "Invalid server IP address or host name: 10.0.0.1:99999\r\n"},
      {{"no.such.host.invalid"},
       "Invalid server IP address or host name: no.such.host.invalid:7996\r\n"},
      {{"10.0.0.1", "7996"}, "Cannot connect to 10.0.0.1:7996 - aborted.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // A parent sees the low eight bits of an exit status, so an exit with -1 arrives as 255.
    EXPECT_EQ(255, runOnce(c.words));
    EXPECT_EQ("***** Orvane Logger 7.8.9 *****\r\n" + c.expected, out());
  }
}

TEST_F(LoggerProgramTest, ASecondCollectorFindsThePortTaken) {
  QN_IN_PRIVATE_NETWORK();
  // Its output goes to first.out, as the two runs below write logger.out and the first collector's
  // silence is checked at the end.
  auto server = startServer("first");
  EXPECT_EQ(255, runOnce({"server"}));
  EXPECT_EQ("Cannot listen at port 7997 - logger already running?\r\n", out());
  // The mode words are matched without regard to case. Unlike server mode, this one prints its
  // banner before the failure.
  EXPECT_EQ(255, runOnce({"Interact"}, "q"));
  EXPECT_EQ(
      "***** Orvane Logger 7.8.9 *****\r\nCannot listen at port 7997 - logger already running?\r\n",
      out());
  EXPECT_TRUE(server->running());
  EXPECT_EQ("", out("first"));
}

TEST_F(LoggerProgramTest, InteractShowsLinesAndEndsOnQ) {
  QN_IN_PRIVATE_NETWORK();
  // The second key is the byte that Ctrl-C gives. It comes from a file here, so it arrives as an
  // input byte and not as a signal.
  for (const std::string key : {"q", "\x03"}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    EXPECT_EQ(0, runOnce({"INTERACT", "ignored"}, key));
    EXPECT_EQ(
        "***** Orvane Logger 7.8.9 *****\r\nPress '?' to get help, 'q' to quit...\r\n"
        "Logger exited.\r\n",
        out());
  }
}

TEST_F(LoggerProgramTest, AClientTowardsNoListenerEndsByItself) {
  QN_IN_PRIVATE_NETWORK();
  // Unlike the unreachable address in StartFailures, this attempt gets past the start: the failure
  // is reported by the running program, which then ends with status 0.
  EXPECT_EQ(0, runOnce({"127.0.0.1", "7000"}));
  EXPECT_EQ(
      "***** Orvane Logger 7.8.9 *****\r\n------ Outgoing connect request to server failed.\r\n"
      "Logger exited.\r\n",
      out());
}

TEST_F(LoggerProgramTest, OnlyTheUnitsOwnLinesAreStored) {
  QN_IN_PRIVATE_NETWORK();
  int status = -1;
  qntest::commandOutput({"ip", "addr", "add", "10.77.0.1/32", "dev", "lo"}, &status);
  ASSERT_EQ(0, status);
  auto server = startServer();
  sendLines({line("Core", "from v4")});
  sendLines({line("HTML", "from v6")}, "::1");
  // One line has the other address as source and destination, the next has it as destination.
  // Neither may turn up in the store.
  sendLines({line("Core", "from elsewhere")}, "10.77.0.1", "10.77.0.1");
  sendLines({line("Core", "towards the other address")}, "10.77.0.1");
  // A piece without its zero, a datagram longer than 1400 bytes whose 1400th byte is a
  // zero, a line of an unknown channel.
  std::string cut = line("Core", std::string(1400, 'x'));
  std::string hexLong;
  {
    // 1399 bytes, a zero and four more make 1404. The bytes travel as hex because a program
    // argument cannot contain a zero.
    std::string longer = line("Core", "long");
    longer.resize(1399, 'y');
    longer += std::string(1, '\0') + "tail";
    char h[3];
    for (unsigned char c : longer) {
      std::snprintf(h, sizeof h, "%02x", c);
      hexLong += h;
    }
  }
  // One byte, 'A', without a closing zero.
  qntest::commandOutput({"python3", kPeer, "raw", "127.0.0.1", "41"}, &status);
  qntest::commandOutput({"python3", kPeer, "raw", "127.0.0.1", hexLong}, &status);
  // The accepted line goes last. Once it can be read back, the datagrams sent before it have been
  // handled, so their absence is a decision and not a delay.
  sendLines({line("Nobody", "unknown"), line("Codec", "last")});
  const std::string expected =
      line("Core", "from v4") + line("HTML", "from v6") + line("Codec", "last");
  bool complete = false;
  EXPECT_EQ(expected, readLink(3, 5, 7996, &complete));
  EXPECT_TRUE(complete);
  // Nothing more was stored: a fourth line does not come.
  EXPECT_EQ(expected, readLink(4, 1, 7996, &complete));
  EXPECT_FALSE(complete);
}

TEST_F(LoggerProgramTest, TheLinkServesTheStoreThenNewLinesToOneClientAtATime) {
  QN_IN_PRIVATE_NETWORK();
  auto server = startServer();
  sendLines({line("Core", "one"), line("Codec", "two")});
  ASSERT_EQ(line("Core", "one") + line("Codec", "two"), readLink(2, 5));
  // The reader has gone; the collector listens again once it has seen that.
  ASSERT_TRUE(qntest::waitUntil("listening after the reader", [] { return tcpListening(7996); }));
  {
    // While one client is connected the collector closes its listening socket, so the second
    // connect is refused at once instead of waiting in a queue. Both clients close at the end of
    // this block, which frees the link again.
    StalledClient first;
    ASSERT_TRUE(first.connected());
    EXPECT_TRUE(qntest::waitUntil("the listener gives way", [] { return !tcpListening(7996); }));
    StalledClient second;
    EXPECT_FALSE(second.connected());
  }
  EXPECT_TRUE(qntest::waitUntil("listening again", [] { return tcpListening(7996); }));
  // A client that stays gets the store and then a line sent while it reads.
  int status = -1;
  // Started in the background, as it must still be reading when the third line is sent. It asks
  // for three lines while the store holds two.
  const pid_t reader = qntest::spawn({"python3", kPeer, "tcp", "7996", "3", "5"},
                                     root_->real("/var/log/reader.out").c_str());
  // The closed listener is the sign that the reader is connected. Sent earlier, the line might
  // already be part of the store that the reader gets first.
  EXPECT_TRUE(qntest::waitUntil("the reader connected", [] { return !tcpListening(7996); }));
  sendLines({line("UI", "three")});
  status = qntest::waitChild(reader, 10s);
  EXPECT_EQ(0, status);
  EXPECT_EQ(line("Core", "one") + line("Codec", "two") + line("UI", "three"), out("reader"));
}

// A viewer on another host (a second namespace joined to the unit's network) holds the
// link: a second one of another host is closed at once, one of the unit itself takes
// its place and the other is told so and closed.
TEST_F(LoggerProgramTest, AViewerOnTheUnitTakesThePlaceOfOneOfAnotherHost) {
  QN_IN_PRIVATE_NETWORK();
  auto server = startServer();
  sendLines({line("Core", "one")});
  qntest::UnitNamespace other;
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(qntest::joinHere(1, other, 2));
  const std::vector<std::string> view{"python3", kPeer, "view", "10.99.0.1", "7996", "30"};
  pid_t remote = -1;
  {
    // A child inherits the network namespace of the process that starts it, so the viewer has to
    // be spawned inside this scope. Leaving the block returns the test to the unit's own network.
    qntest::UnitNamespace::Scope inside(other);
    remote = qntest::spawn(view, root_->real("/var/log/remote.out").c_str(), true);
  }
  ASSERT_GT(remote, 0);
  // The stored line in its output proves that this viewer holds the link before the others try for
  // it.
  ASSERT_TRUE(qntest::waitUntil(
      "the remote viewer's store", [&] { return out("remote").find("one") != std::string::npos; },
      10s));
  {
    qntest::UnitNamespace::Scope inside(other);
    int status = -1;
    std::vector<std::string> second = view;
    // The last word is the time limit. Five seconds suffice, as this viewer should be closed
    // without having received anything.
    second.back() = "5";
    EXPECT_EQ("", qntest::commandOutput(second, &status));
    EXPECT_EQ(0, status);
  }
  // The collector's own client program on the unit, then a reader that stays.
  EXPECT_EQ(0, runOnce({"127.0.0.1"}, "q"));
  EXPECT_NE(std::string::npos, out().find("------ Connection to server established.")) << out();
  // Nobody stops the remote viewer: it ends because the collector closes its connection, after the
  // notice that is checked next.
  EXPECT_EQ(0, qntest::waitChild(remote, 10s));
  EXPECT_EQ(line("Core", "one") +
                "------ A viewer on the unit itself has taken over: connection closed.\n",
            out("remote"));
  EXPECT_TRUE(qntest::waitUntil("listening again", [] { return tcpListening(7996); }));
  // The takeover must neither lose the stored line nor leave the link occupied.
  EXPECT_EQ(line("Core", "one"), readLink(1, 5));
}

TEST_F(LoggerProgramTest, AStalledClientNeverStopsCollection) {
  QN_IN_PRIVATE_NETWORK();
  // More lines than the kernel's socket buffers hold, all kept by the store.
  setenv("ORVANE_LOGGER_KEEP", "100000000", 1);
  auto server = startServer();
  // The server has its copy of the environment by now; later children should not get the variable.
  unsetenv("ORVANE_LOGGER_KEEP");
  // With stamp, channel and newline a line has 1039 bytes, so 8000 of them are about 8.3 MB. That
  // stays well below the 100000000 given above, and the store should drop none.
  constexpr int kLines = 8000;
  constexpr int kWidth = 1000;
  // Connected before the flood, so the collector has a blocked link during the whole reception.
  auto stalled = std::make_unique<StalledClient>();
  ASSERT_TRUE(stalled->connected());
  int status = -1;
  qntest::commandOutput({"python3", kPeer, "flood", "127.0.0.1", std::to_string(kLines), "2000",
                         std::to_string(kWidth)},
                        &status);
  ASSERT_EQ(0, status);
  // Collection went on: a dump holds every line.
  sendLines({line("Core", kCommand + "/tmp/flood.txt")});
  const std::string gz = root_->real("/tmp/flood.txt.gz");
  // The file is unpacked as soon as its name exists, so the dump has to appear under that name
  // complete.
  EXPECT_TRUE(qntest::waitUntil(
      "the dump", [&] { return std::filesystem::exists(gz); }, 10s));
  const std::string dumped = qntest::commandOutput({"zcat", gz}, &status);
  EXPECT_EQ(0, status);
  std::string expected;
  char text[64];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(text, sizeof text, "flood %07d", i);
    // The seven digits count towards the width, so kWidth - 7 dots follow: 993 here.
    expected += line("Core", text + std::string(kWidth - 7, '.'));
  }
  EXPECT_EQ(expected, dumped);
  // The stalled client is dropped after 10 s and the next one gets everything.
  EXPECT_TRUE(qntest::waitUntil(
      "the stalled client dropped", [&] { return stalled->closedByPeer(); }, 15s));
  // Closed after the drop was seen, so the drop is the collector's doing and not the result of
  // this close.
  stalled.reset();
  EXPECT_TRUE(qntest::waitUntil("listening again", [] { return tcpListening(7996); }));
  bool complete = false;
  EXPECT_EQ(expected, readLink(kLines, 20, 7996, &complete));
  EXPECT_TRUE(complete);
}

TEST_F(LoggerProgramTest, DumpsAskedForByTheUnit) {
  QN_IN_PRIVATE_NETWORK();
  auto server = startServer();
  const std::vector<std::string> lines{line("Codec", "a"), line("Storage", "b"), line("UI", "c")};
  sendLines(lines);
  std::string expected;
  for (const std::string& l : lines) expected += l;
  // Two dumps a few milliseconds apart, onto the same target and another one.
  sendLines({line("HTML", kCommand + "/tmp/logger2.txt"),
             line("Core", kCommand + "/tmp/logger2.txt"),
             line("Core", kCommand + "/flash/conf/loggerReboot.txt")});
  for (const char* name : {"/tmp/logger2.txt.gz", "/flash/conf/loggerReboot.txt.gz"}) {
    SCOPED_TRACE(name);
    const std::string gz = root_->real(name);
    EXPECT_TRUE(qntest::waitUntil("the dump", [&] { return std::filesystem::exists(gz); }));
    int status = -1;
    qntest::commandOutput({"gzip", "-t", gz}, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(expected, qntest::commandOutput({"zcat", gz}, &status));
  }
  // The commands were not stored.
  bool complete = false;
  // Four lines are asked for and three expected, so a stored command would show up as the fourth.
  EXPECT_EQ(expected, readLink(4, 1, 7996, &complete));
  EXPECT_FALSE(complete);
}

// Every form of a command that may not be obeyed: afterwards nothing changed in the
// unit root or in the machine's /tmp; a line of a channel that may not command was
// stored as an ordinary one, a command towards a refused target as its failure note.
TEST_F(LoggerProgramTest, RefusedCommandsChangeNoFile) {
  QN_IN_PRIVATE_NETWORK();
  auto server = startServer();
  // These links lead out of permitted folders: one into the machine's /etc, one from /flash/conf
  // to the logs, and the last from a name ending in .gz to an existing file, which a dump to
  // /tmp/keep-link would write through.
  std::filesystem::create_symlink("/etc", root_->real("/tmp/etc-link"));
  std::filesystem::create_symlink(root_->real("/var/log"), root_->real("/flash/conf/out"));
  root_->writeFile("/tmp/keep.txt", "keep");
  std::filesystem::create_symlink(root_->real("/tmp/keep.txt"), root_->real("/tmp/keep-link.gz"));
  // The unit root without the programs' output, and the machine's files a refused command
  // would have made.
  const auto listing = [&] {
    // Path, size and type of each entry, so a new, changed or replaced file shows. The logs are
    // left out because the running programs write there.
    return qntest::commandOutput(
        {"find", root_->path(), "-not", "-path", "*/var/log/*", "-printf", "%p %s %y\n"});
  };
  // Names outside the unit root, where a program that ignored its root or followed a link would
  // write. They must be absent before the test begins, or the final count proves nothing.
  const auto machineFiles = [] {
    int n = 0;
    for (const char* name :
         {"/tmp/qnlogtarget", "/tmp/qnlogtarget.gz", "/etc/passwd.gz", "/tmp/keep-link.gz",
          "/tmp/only-client/over-tcp.txt.gz", "/etc/core.gz"})
      n += std::filesystem::exists(name) ? 1 : 0;
    return n;
  };
  ASSERT_EQ(0, machineFiles());
  // Taken after the links and keep.txt exist and before the first command, so that any later
  // difference comes from the collector.
  const std::string before = listing();
  const std::string marker = "LogDumpNow ";
  // The first three do not count as commands, since the text is not at the start or the channel
  // may not command, and they are stored as they stand. The other nine come from permitted
  // channels but name a refused target: outside the folders, with dot parts, through links, or
  // relative.
  const std::vector<std::string> refused{
      line("Core", "call from " + kCommand + "/tmp/qnlogtarget"),
      line("Telephony", kCommand + "/tmp/qnlogtarget"),
      line("Shell", marker + "/tmp/qnlogtarget"),
      line("HTML", kCommand + "/etc/passwd"),
      line("HTML", kCommand + "/tmp/../etc/passwd"),
      line("HTML", kCommand + "/tmp/./qnlogtarget"),
      line("HTML", kCommand + "/tmp/etc-link/passwd"),
      line("HTML", kCommand + "/flash/conf/out/core"),
      line("HTML", kCommand + "/tmp/keep-link"),
      line("HTML", kCommand + "relative/x"),
      line("Core", marker + "/tmp/../tmp/qnlogtarget"),
      line("Core", marker + "/tmp/keep-link.gz"),
  };
  sendLines(refused);
  // The note keeps the channel and stamp of the command and names the path as it was asked for,
  // without .gz.
  const auto note = [](const char* channel, const char* path) {
    return line(channel, std::string("Log dump to ") + path + " failed");
  };
  const std::string expected =
      refused[0] + refused[1] + refused[2] + note("HTML", "/etc/passwd") +
      note("HTML", "/tmp/../etc/passwd") + note("HTML", "/tmp/./qnlogtarget") +
      note("HTML", "/tmp/etc-link/passwd") + note("HTML", "/flash/conf/out/core") +
      note("HTML", "/tmp/keep-link") + note("HTML", "relative/x") +
      note("Core", "/tmp/../tmp/qnlogtarget") + note("Core", "/tmp/keep-link.gz");
  bool complete = false;
  // Each refused line leaves exactly one entry, itself or its note, so twelve lines sent give
  // twelve to read.
  EXPECT_EQ(expected, readLink(static_cast<int>(refused.size()), 5, 7996, &complete));
  EXPECT_TRUE(complete);
  // The listing is watched for a while instead of compared once, so that a dump which starts late
  // is caught too.
  EXPECT_TRUE(qntest::staysFalse(
      "a file changed", [&] { return listing() != before; }, 300ms));
  // A client collector does not obey a command that reaches it over TCP either: the
  // server refuses one whose folder only the client's root has, and passes it on.
  const std::string clientRoot = root_->real("/var/log/client-root");
  // The folders exist in the client's root, so a client that obeyed the command could write its
  // dump there. The root lies below /var/log, which the listing skips.
  std::filesystem::create_directories(clientRoot + "/tmp/only-client");
  std::filesystem::create_directories(clientRoot + "/flash/conf");
  // Set for the start of the client and put back right after it, as later children take their root
  // from this variable as well.
  setenv("ORVANE_ROOT", clientRoot.c_str(), 1);
  auto client = std::make_unique<qntest::Program>(qntest::programPath("logger"),
                                                  std::vector<std::string>{"127.0.0.1"},
                                                  root_->real("/var/log/client.out"));
  setenv("ORVANE_ROOT", root_->path().c_str(), 1);
  EXPECT_TRUE(qntest::waitUntil("the client connected", [] { return !tcpListening(7996); }));
  sendLines({line("Core", kCommand + "/tmp/only-client/over-tcp.txt")});
  // The missing dump means something only after the client has received the line, so its output is
  // awaited first.
  EXPECT_TRUE(qntest::waitUntil("the client shows the line", [&] {
    return out("client").find("only-client/over-tcp.txt") != std::string::npos;
  })) << out("client");
  EXPECT_TRUE(qntest::staysFalse(
      "the client's dump",
      [&] { return std::filesystem::exists(clientRoot + "/tmp/only-client/over-tcp.txt.gz"); },
      300ms));
  client.reset();
  EXPECT_EQ(before, listing());
  EXPECT_EQ(0, machineFiles());
}

TEST_F(LoggerProgramTest, ACoreShutdownLeavesItsDumpWithTheRealCollector) {
  QN_IN_PRIVATE_NETWORK();
  root_.reset();  // the core's unit root is the collector's too
  // LogPort::leave keeps the core unit off the log port, which the real collector started next has
  // to bind.
  qntest::CoreUnit unit({}, qntest::CoreUnit::Start::fromBuild, qntest::CoreUnit::LogPort::leave);
  qntest::Program collector(qntest::programPath("logger"), {"server"},
                            unit.root().real("/var/log/logger.out"));
  ASSERT_TRUE(
      qntest::waitUntil("the collector's ports", [] { return udpTaken() && tcpListening(7996); }));
  qntest::RemoteShell shell(0x7F000001);
  ASSERT_TRUE(shell.connect());
  shell.sendData(qntest::u32(1));
  // The core must end by itself with status 0. Its dump is written by the collector, another
  // process, and so it is awaited separately below.
  EXPECT_EQ(0, unit.program().wait(10s));
  const std::string gz = unit.root().real("/flash/conf/loggerReboot.txt.gz");
  EXPECT_TRUE(qntest::waitUntil(
      "the core's dump", [&] { return std::filesystem::exists(gz); }, 10s));
  int status = -1;
  qntest::commandOutput({"gzip", "-t", gz}, &status);
  EXPECT_EQ(0, status);
  const std::string text = qntest::commandOutput({"zcat", gz}, &status);
  EXPECT_NE(std::string::npos,
            text.find("Core-1: Server received shutdown request from client type 5"))
      << text;
  EXPECT_EQ(std::string::npos, text.find("Special-dump")) << "the command itself is not stored";
}

}  // namespace

namespace {

const std::string kBanner =
    "***** Orvane Logger 7.8.9 *****\r\nPress '?' to get help, 'q' to quit...\r\n";

// The whole help text with its three variable parts: the number of stored lines, the enabled
// channels and the level. The channel list is expected with the space after its last name.
std::string helpText(int stored, const std::string& channels, int level) {
  std::string text =
      "Key commands:\r\n"
      "  q   : Quit program\r\n"
      "  d/D : Enable/disable 'core' (dispatcher) logs.\r\n"
      "  h/H : Enable/disable 'hardware' logs.\r\n"
      "  e/E : Enable/disable 'codec' (encoder) logs.\r\n"
      "  u/U : Enable/disable 'ui' logs.\r\n"
      "  v/V : Enable/disable 'storage' (variables) logs.\r\n"
      "  r/R : Enable/disable 'shell' (remote) logs.\r\n"
      "  c/C : Enable/disable 'telephony' (telephone) logs.\r\n"
      "  w/W : Enable/disable 'html' (web) logs.\r\n"
      "  s/S : Enable/disable 'sip' logs.\r\n"
      "  i/I : Enable/disable 'netkeeper' logs.\r\n"
      "  x/X : Enable/disable 'tickmate' logs.\r\n"
      "  n/N : Enable/disable 'portman' (network cmd shell) logs.\r\n"
      "  g/G : Enable/disable 'get' (CGI processor) logs.\r\n"
      "  0-9 : Enable printout of meesages with security level higher than the\r\n"
      "        specified number (0 prints everything).\r\n"
      "  RET : Print a screenful of the most recent messages.\r\n"
      "  a   : Reprint all messages of the currently selected channel(s).\r\n"
      "  A   : Reprint all messages.\r\n"
      "  -   : Disable all channels.\r\n"
      "  +   : Enabled all channels.\r\n"
      "  !   : Delete all messages.\r\n"
      "  f   : Write all messages to file './logger.txt'\r\n"
      "Number of log messages in storage:\r\n"
      "  ";
  return text + std::to_string(stored) + ", accumulating\r\nCurrently enabled channels:\r\n  " +
         channels + "\r\nLog level: " + std::to_string(level) + "\r\n";
}

}  // namespace

TEST_F(LoggerProgramTest, TheKeysWithoutStoredLines) {
  QN_IN_PRIVATE_NETWORK();
  struct Case {
    std::string keys;
    std::string expected;
  } cases[] = {
      {"x", "------\r\n"},
      {"X\x1b[A", "------\r\n------\r\n------\r\n------\r\n"},
      {"5", "------ Display from log level 5\r\n"},
      {std::string("!\0", 2), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The 'q' added to each case ends the program, so the output is final when it is read.
    EXPECT_EQ(0, runOnce({"interact"}, c.keys + "q"));
    EXPECT_EQ(kBanner + c.expected + "Logger exited.\r\n", out());
  }
}

TEST_F(LoggerProgramTest, TheHelpTextNamesTheStoreAndTheLevel) {
  QN_IN_PRIVATE_NETWORK();
  EXPECT_EQ(0, runOnce({"interact"}, "?q"));
  const std::string all = out();
  // Checked first because the comparison below cuts the banner off by its length.
  ASSERT_EQ(0u, all.find(kBanner)) << all;
  const std::string every =
      "Core Hardware Codec UI Storage Shell Telephony HTML SIP Netkeeper Portman CGI ";
  EXPECT_EQ(helpText(0, every, 0) + "Logger exited.\r\n", all.substr(kBanner.size()));
  // Core off and level 3: the help names both.
  EXPECT_EQ(0, runOnce({"interact"}, "D3?q"));
  EXPECT_EQ(kBanner + "------ Core disabled\r\n------ Display from log level 3\r\n" +
                helpText(0, every.substr(5), 3) + "Logger exited.\r\n",
            out());
}

TEST_F(LoggerProgramTest, TheKeysActOnStoredLinesUnderATerminal) {
  QN_IN_PRIVATE_NETWORK();
  const std::string work = root_->real("/var/log");
  // Hides the fixture's out() in this test, which is why the file is read through readFile.
  const std::string out = root_->real("/var/log/keys.out");
  const pid_t pid =
      qntest::spawn({"python3", std::string(QN_SOURCE_DIR) + "/tests/app/logger/logger_keys.py",
                     qntest::programPath("logger"), work},
                    out.c_str(), true);
  // The script runs the collector under a terminal and does its own checks. Status and the "ok"
  // line are both required, so a script that ends early does not pass.
  EXPECT_EQ(0, qntest::waitChild(pid, 60s)) << readFile(out);
  EXPECT_NE(std::string::npos, readFile(out).find("ok\n")) << readFile(out);
}
