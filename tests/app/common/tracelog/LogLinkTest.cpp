// The call-control log link against python3 peers written from the datagram table:
// the server stand-in with a python client, and the writer with a python server.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "support/CoreUnit.h"
#include "support/LogServerPeer.h"
#include "support/UnitRoot.h"

namespace {

using namespace std::chrono_literals;

// The python side of the datagram: <II little-endian id and sequence, key word,
// payload. Helpers for the scripts below.
const std::string kPythonLink = R"(
import socket, struct, time, gzip, os, sys
SERVER = ('127.0.0.1', 9111)
class Peer:
    def __init__(self):
        self.s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.s.bind(('127.0.0.1', 0))
        self.seq = 0
        self.id = 0
    def send(self, word, payload=b'', cid=None):
        d = struct.pack('<II', self.id if cid is None else cid, self.seq) + word + payload
        self.seq += 1
        self.s.sendto(d, SERVER)
    def recv(self, timeout=1.0):
        self.s.settimeout(timeout)
        try:
            d, _ = self.s.recvfrom(65536)
        except socket.timeout:
            return None
        cid, seq = struct.unpack('<II', d[:8])
        for w in (b'OK', b'REJECT', b'LOG', b'FILE', b'EFILE', b'WRFILE'):
            if d[8:8 + len(w)] == w:
                return (cid, w, d[8 + len(w):])
        return (cid, b'?', d[8:])
    def register(self, word=b'CLIENT'):
        self.send(word, cid=0)
        r = self.recv()
        assert r is not None and r[1] == b'OK' and r[0] != 0, r
        self.id = r[0]
        return r[0]
    def drain(self, timeout=0.5):
        out = []
        while True:
            r = self.recv(timeout)
            if r is None:
                return out
            out.append(r)
def check(cond, what):
    if not cond:
        print('FAIL', what)
        sys.exit(1)
)";

// Polls until some socket of this network holds the UDP port (a bind of our own fails), or
// the deadline passes.
bool waitForUdpPort(uint16_t port, std::chrono::seconds deadline) {
  // The limit is taken from the steady clock, so a change of the system time cannot shorten or
  // stretch the wait. It is checked before each probe, and a deadline of zero therefore returns
  // false without probing.
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < limit) {
    // Each round needs a new socket: one whose bind succeeded holds the port itself and could not
    // show later that the server has taken it.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Only EADDRINUSE counts as taken; a bind that fails for another reason leads to another
    // round. errno is read in the same expression, before close() can change it.
    const bool taken =
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
    // Closed before the sleep, because a probe that did bind would otherwise keep the port from
    // the server it waits for.
    close(fd);
    if (taken) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling for the server's bind
  }
  return false;
}

// Whether this process runs under a tracer already (strace cannot attach a second time).
bool traced() {
  // The kernel reports the tracer's process id in the TracerPid line, with 0 for none. The name
  // and colon are ten characters, so substr(10) leaves a tab and the number, and stoi skips the
  // tab. If the file cannot be read, the loop does not run and the answer is false.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  }
  return false;
}

// Runs the helpers and the body as one script, so bodies can use Peer and check directly. A failed
// check prints FAIL with its reason and exits with 1; the nonzero status is then put in front of
// the output, so the comparison with "ok" fails and shows the reason.
std::string runPython(const std::string& body) {
  int status = 0;
  std::string out = qntest::pythonOutput(kPythonLink + body, &status);
  return status == 0 ? out : "status " + std::to_string(status) + ": " + out;
}

// Ids are what the server knows a writer by. The second register() replaces the first id, so a MSG
// sent with the old one must be dropped like that of the stranger with 12345. The later ALL proves
// that the dropped lines were not stored either, since it returns the one valid line alone. That
// line is the bytes 0 to 99, with zero and newline among them, so a payload handled as text would
// be cut or changed.
TEST(LogLinkServer, RegistersWritersAndReadersAndForwardsKnownLines) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::LogServerPeer peer(QN_TRACESTORE_PROGRAM, root.real("/var/log/tracestore.out"));
  EXPECT_EQ("ok", runPython(R"(
w = Peer(); first = w.register()
again = w.register(); check(again != first, 'a registration again kept its id')
w.send(b'DISC'); time.sleep(0.1)
w.register(); w2 = Peer(); w2.register()
r = Peer(); rid = r.register(b'REQUEST')
stranger = Peer(); stranger.send(b'MSG', b'not stored', cid=12345)
w.send(b'MSG', b'not stored', cid=first)
check(r.drain(0.3) == [], 'line of an unknown or replaced id forwarded')
line = bytes(range(100))
w.send(b'MSG', line)
got = r.drain(0.3)
check(got == [(rid, b'LOG', line)], got)
r.send(b'ALL')
check(r.drain(0.3) == [(rid, b'LOG', line)], 'store holds only the known line')
w.send(b'ALL'); check(w.drain(0.3) == [], 'ALL answered to a writer')
r.send(b'DISC'); time.sleep(0.1); w.send(b'MSG', b'x')
check(r.drain(0.3) == [], 'line reached a reader after DISC')
print('ok')
)"));
}

// 300 readers: every id differs, the list keeps the newest 64, a reader whose port
// closed is removed once a line found it closed (so new ones do not push the live ones
// out), and a new socket on a listed port is answered.
TEST(LogLinkServer, KeepsABoundedListOfReachableReadersWithDistinctIds) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::LogServerPeer peer(QN_TRACESTORE_PROGRAM, root.real("/var/log/tracestore.out"));
  // The counts are chosen to leave no slack. Of 300 readers, readers[236:] are the newest 64; half
  // of these close their sockets and "two" finds them closed. Then 32 fresh readers join the 32
  // live ones, which makes exactly 64. If a closed entry still took a place, a live reader, being
  // older than the fresh ones, would be pushed out and miss "three". The kept readers are read
  // first, so the line is already out when the other 236 are polled for just a millisecond each.
  EXPECT_EQ("ok", runPython(R"(
w = Peer(); w.register()
readers = [Peer() for _ in range(300)]
for r in readers: r.register(b'REQUEST')
ids = [r.id for r in readers]
check(len(set(ids)) == len(ids), 'an id given twice')
w.send(b'MSG', b'one')
kept = readers[236:]
for r in kept: check(r.recv(2.0) == (r.id, b'LOG', b'one'), 'a kept reader missed the line')
for r in readers[:236]: check(r.drain(0.001) == [], 'a reader beyond the newest 64 got the line')
# The newest 32 go away; the next line finds their ports closed.
gone, live = kept[32:], kept[:32]
for r in gone: r.s.close()
w.send(b'MSG', b'two')
for r in live: check(r.recv(2.0) == (r.id, b'LOG', b'two'), 'a live reader missed the line')
fresh = [Peer() for _ in range(32)]
for r in fresh: r.register(b'REQUEST')
w.send(b'MSG', b'three')
for r in live + fresh: check(r.recv(2.0) == (r.id, b'LOG', b'three'), 'a reader was pushed out')
# A new socket on the port of a listed reader gets its answer and the lines.
port = live[0].s.getsockname()[1]; live[0].s.close()
again = Peer(); again.s.close()
again.s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); again.s.bind(('127.0.0.1', port))
again.register(b'REQUEST')
w.send(b'MSG', b'four')
check(again.recv(2.0) == (again.id, b'LOG', b'four'), 'the new socket missed the line')
print('ok')
)"));
}

// A piece carries at most 1400 bytes. The first 2000 bytes come as a FILE of 1400 and an EFILE of
// 600, the second word marking the end. With 50000 bytes stored there are 35 full pieces, 49000
// bytes, and a last one of 1000, so 36. The drains after sending clear the forwarded lines from
// the reader's socket, as they would otherwise be counted as pieces. The second ALL must give the
// same content, so reading out does not empty the store. The fixed seed makes a failure
// repeatable.
TEST(LogLinkServer, ReadsTheStoreOutInPieces) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::LogServerPeer peer(QN_TRACESTORE_PROGRAM, root.real("/var/log/tracestore.out"));
  EXPECT_EQ("ok", runPython(R"(
w = Peer(); w.register(); r = Peer(); rid = r.register(b'REQUEST')
sent = b''
for i in range(2000 // 100):
    chunk = bytes([65 + i % 26]) * 100
    w.send(b'MSG', chunk); sent += chunk
r.drain(0.3)
r.send(b'FILE')
got = r.drain(0.3)
check([(g[1], len(g[2])) for g in got] == [(b'FILE', 1400), (b'EFILE', 600)], [(g[1], len(g[2])) for g in got])
check(got[0][2] + got[1][2] == sent, 'file pieces differ')
import random
random.seed(7)
total = 2000
while total < 50000:
    n = min(8000, 50000 - total)
    chunk = bytes(random.getrandbits(8) for _ in range(n))
    w.send(b'MSG', chunk); sent += chunk; total += n
    r.drain(0.005)
r.drain(0.3)
for attempt in range(2):
    r.send(b'ALL')
    got = r.drain(0.3)
    sizes = [len(g[2]) for g in got]
    check(len(sizes) == 36 and sizes[:35] == [1400] * 35 and sizes[35] == 1000, (len(sizes), sizes[-1:]))
    check(b''.join(g[2] for g in got) == sent, 'content differs')
print('ok')
)"));
}

// Covers which names WRFILE accepts and that a write replaces the whole file. The server runs
// under strace, so its file calls can also be checked from outside, including ones that leave no
// trace in the unit root.
TEST(LogLinkServer, WritesTheStoreAsGzipInsideTheUnitOnly) {
  if (traced()) GTEST_SKIP() << "already traced: the test traces the server itself";
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::bringLoopbackUp();
  // The trace lies inside the unit root next to the server's output, and strace's own writes do
  // not appear in it, as only the traced program is recorded.
  const std::string trace = root.real("/var/log/strace.txt");
  const std::string out = root.real("/var/log/tracestore.out");
  // The server is started by hand here because strace has to be its parent. Hence the loopback is
  // brought up before it and the port awaited after it in the test itself. The pid returned is
  // that of strace and not that of the server, which matters when the server is stopped below.
  const pid_t server = qntest::spawn({"strace", "-f", "-qq", "-o", trace, "-e",
                                      "trace=openat,rename,unlink", QN_TRACESTORE_PROGRAM},
                                     out.c_str(), true);
  // An assertion, because without a listening server each later check would fail only after its
  // own timeout.
  ASSERT_TRUE(qntest::waitForLogPort());
  // The old content is far longer than the 28890 bytes of text the script stores, and it is no
  // gzip data. A write over the old file that did not cut it would leave a tail of it and show up
  // in the gzip checks.
  root.writeFile("/flash/conf/telephonyCrash.log.gz", std::string(100000, 'o'));
  // A name that passes by its spelling but leads out of the unit. The script later reads the link
  // again, so a write that replaced the link itself is noticed as well as one that followed it.
  symlink("/etc/passwd", root.real("/tmp/link.gz").c_str());
  mkdir(root.real("/tmp/dir.gz").c_str(), 0755);
  // Both files exist beforehand and must keep their content, whereas telephonyCrash.log.gz, which
  // also exists, has to be replaced. The refusal therefore depends on the name and not merely on a
  // file being there.
  root.writeFile("/flash/conf/dovuvez.conf", "settings");
  root.writeFile("/tmp/other.gz", "another program's file");
  // The root path is pasted into a quoted Python string, so it must not contain a single quote or
  // a backslash. The escapes in the raw string, such as \n and \x00, reach Python untouched and
  // are resolved there. A refused name gets no answer, which the script can only see as 0.3
  // seconds of silence; the 16 refused names take about five seconds. At the end no name starting
  // with a dot may be left in the two directories, so an unfinished temporary file would be found.
  const std::string script = R"(
root = ')" + root.path() + R"('
w = Peer(); w.register()
w.send(b'WRFILE', b'/tmp/empty.gz')
check(w.recv() == (w.id, b'WRFILE', b''), 'empty store not written')
check(gzip.open(root + '/tmp/empty.gz').read() == b'', 'empty store file')
text = b''.join(b'line %d\n' % i for i in range(3000))
for i in range(0, len(text), 5000):
    w.send(b'MSG', text[i:i + 5000])
time.sleep(0.2)
for name in (b'/flash/conf/telephonyCrash.log.gz', b'/flash/conf/telephonyReboot.log.gz', b'/tmp/telephony.log.gz'):
    w.send(b'WRFILE', name)
    check(w.recv() == (w.id, b'WRFILE', b''), name)
    check(gzip.open(root + name.decode()).read() == text, name)
stranger = Peer(); stranger.send(b'WRFILE', b'/tmp/stranger.gz', cid=999)
for name in (b'/etc/passwd', b'/tmp/../etc/x.gz', b'tmp/rel.gz', b'/tmp/link.gz', b'/tmp/dir.gz', b'/tmpx/y.gz',
             b'/flash/conf/./x.gz', b'/var/log/x.gz', b'/tmp/', b'/tmp//x.gz', b'/tmp/nul\x00x', b'/tmp/' + b'a' * 1100,
             b'/flash/conf/dovuvez.conf', b'/flash/conf/buddies2.conf', b'/flash/conf/x.gz', b'/tmp/other.gz'):
    w.send(b'WRFILE', name)
    check(w.recv(0.3) is None, name)
check(open(root + '/flash/conf/dovuvez.conf').read() == 'settings', 'settings replaced')
check(not os.path.exists(root + '/flash/conf/buddies2.conf'), 'phonebook written')
check(open(root + '/tmp/other.gz').read() == "another program's file", 'other file replaced')
check(not os.path.exists(root + '/tmp/stranger.gz'), 'unknown id wrote')
check(os.readlink(root + '/tmp/link.gz') == '/etc/passwd', 'link replaced')
left = [n for n in os.listdir(root + '/tmp') + os.listdir(root + '/flash/conf') if n.startswith('.')]
check(left == [], left)
print('ok')
)";
  EXPECT_EQ("ok", runPython(script));
  // Each refusal is logged, also at the silent verbosity.
  EXPECT_NE(qntest::readAll(out).find("Refused to write file /flash/conf/dovuvez.conf\n"),
            std::string::npos)
      << qntest::readAll(out);
  // gzip -t says nothing about an intact file, so an empty output means that the checksum and
  // length at its end fit too.
  EXPECT_EQ("", qntest::commandOutput({"gzip", "-t", root.real("/tmp/telephony.log.gz")}, nullptr,
                                      {}, true));
  // The script numbers its lines from 0 to 2999; the last one coming out of zcat shows that the
  // end of the text was written, read here by a tool other than Python's gzip module.
  EXPECT_EQ("line 2999\n", qntest::commandOutput({"sh", "-c", "zcat \"$1\" | tail -1", "sh",
                                                  root.real("/flash/conf/telephonyCrash.log.gz")}));
  // The server itself ends (strace, signalled, would only let go of it and leave it running),
  // and strace with it.
  const std::string children = qntest::readAll("/proc/" + std::to_string(server) + "/task/" +
                                               std::to_string(server) + "/children");
  // An empty list means that the server has already ended. The test must stop here, since stol
  // throws on an empty string.
  ASSERT_FALSE(children.empty());
  // strace has the server as its child, and stol reads the first pid of the space-separated list.
  const pid_t traced = static_cast<pid_t>(std::stol(children));
  // Sent to the server and not to strace, for the reason above; waiting for strace afterwards
  // makes sure the trace is complete before it is searched.
  kill(traced, SIGTERM);
  (void)qntest::waitChild(server, 10s);  // strace ends as its program did, by the signal
  // Signal 0 delivers nothing and only tests whether the process exists, so a failing kill means
  // that the server is gone.
  EXPECT_NE(0, kill(traced, 0));
  // Nothing was created, renamed or removed outside the unit root.
  const std::string written = qntest::commandOutput(
      {"sh", "-c",
       "grep -E 'O_WRONLY|O_RDWR|O_CREAT|rename|unlink' \"$1\" | grep -v -F \"\\\"$2/\" | "
       "grep -v -E '\"/dev/(null|tty)' || true",
       "sh", trace, root.path()});
  // The first grep keeps calls that open for writing, create, rename or unlink; the others drop
  // lines with a quoted path that begins in the unit root and those for /dev/null and terminals.
  // The quote in the pattern ties the root to the start of a path. The last grep exits with 1 when
  // no line is left, which is the good case here, hence the "|| true".
  EXPECT_EQ("", written);
  EXPECT_NE("", qntest::commandOutput({"grep", "-c", "rename", trace}));
}

// The expected numbers follow from two lines of 1000 bytes: a piece of 1400 and one of 600. The
// sent sizes are 11 larger, 8 bytes of id and sequence plus the three letters of LOG, which gives
// 1411 and 611. The same two steps of 1400 and 600 appear when the store is written to a file.
TEST(LogLinkServer, TellsItsReadOutsAtTheHighestVerbosity) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  const std::string out = root.real("/var/log/tracestore.out");
  qntest::LogServerPeer peer(QN_TRACESTORE_PROGRAM, out, 3);
  EXPECT_EQ("ok", runPython(R"(
w = Peer(); w.register(); r = Peer(); r.register(b'REQUEST')
w.send(b'MSG', b'a' * 1000); w.send(b'MSG', b'b' * 1000)
r.drain(0.3)
r.send(b'ALL'); check(len(r.drain(0.3)) == 2, 'ALL pieces')
w.send(b'WRFILE', b'/tmp/verbose.gz')
check(w.recv() == (w.id, b'WRFILE', b''), 'file not confirmed')
print('ok')
)"));
  // The replies can reach the script before the server's output reaches the file, so each text is
  // waited for and not looked up once.
  for (const char* text : {"wants all (2000), gets 1400, sent 1411, fill=2000\n",
                           "wants all (2000), gets 600, sent 611, fill=2000\n",
                           "Writing log to file: /tmp/verbose.gz (2000)\n", "file (1400) ...\n",
                           "Wrote log 1400\n", "Wrote last log 600\n"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(qntest::waitForText(out, text, 5s));
  }
  // The last piece is written without a piece line of its own.
  EXPECT_EQ(std::string::npos, qntest::readAll(out).find("file (600) ..."));
}

TEST(LogLinkServer, StaysIdleWithItsInputAtEndOfFile) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::LogServerPeer peer(QN_TRACESTORE_PROGRAM, root.real("/var/log/tracestore.out"));
  // Lets the start-up work pass first, so that it is not counted as processor time of the idle
  // server.
  std::this_thread::sleep_for(200ms);
  const long before = peer.cpuTicks();
  std::this_thread::sleep_for(1500ms);
  // A loop woken again and again by an input at end of file would use nearly the whole 1.5
  // seconds, about 150 ticks at the usual 100 per second. The five allowed ones leave room for
  // ordinary wake-ups.
  EXPECT_LE(peer.cpuTicks() - before, 5);
  // Few ticks alone would also fit a server that has ended or hangs, so it still has to answer a
  // registration.
  EXPECT_EQ("ok", runPython("w = Peer(); w.register(); print('ok')\n"));
}

// Nothing listens on port 9111 here, so each connect fails. A failed connect closes the socket,
// which is why each round has to open again and why socket() is -1 in between.
TEST(LogLinkClient, FailedConnectsLeaveNoDescriptor) {
  QN_IN_PRIVATE_NETWORK();
  qntest::bringLoopbackUp();
  TelephonyLoggerClient client;
  // Counted with the client built but not opened; the later counts are compared with this one, so
  // a single leaked descriptor shows.
  const int before = qntest::openDescriptors();
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(0, client.open(0));
    const auto start = std::chrono::steady_clock::now();
    // The time limit is 250 ms, but only an upper bound is checked below: a refusal from the
    // closed port may end the attempt earlier.
    EXPECT_NE(0, client.connect("127.0.0.1", 9111, 250));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(-1, client.socket());
  }
  // open twice without a connect between also keeps one socket.
  EXPECT_EQ(0, client.open(0));
  // The second open must not lose the first socket: the count may be one above the start and not
  // two.
  EXPECT_EQ(0, client.open(0));
  EXPECT_EQ(before + 1, qntest::openDescriptors());
  client.closeSocket();
  EXPECT_EQ(before, qntest::openDescriptors());
  // After closeSocket() a line cannot go anywhere, and sendLine() reports that with -1.
  EXPECT_EQ(-1, client.sendLine("x\n", 2));
}

TEST(LogLinkClient, AFailedRegistrationSendIsToldAtEveryVerbosity) {
  QN_IN_PRIVATE_NETWORK();
  qntest::bringLoopbackUp();
  TelephonyLoggerClient client;
  ASSERT_EQ(0, client.open(0));
  // Port 0 cannot be sent to.
  testing::internal::CaptureStderr();
  // No verbosity is set in this test, so the message has to appear with the client's initial
  // setting.
  const int rc = client.connect("127.0.0.1", 0, 100);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(-1, rc);
  // rfind with position 0 matches only at the start, so the text has to begin with the name of the
  // failed call, followed by the reason.
  EXPECT_EQ(0u, told.rfind("sendto: ", 0)) << told;
  EXPECT_EQ(-1, client.socket());
  EXPECT_FALSE(client.connected());
  // A file request that cannot be sent stays quiet at verbosity 0.
  testing::internal::CaptureStderr();
  // The failed connect has closed the socket, so the request fails before it can be sent.
  EXPECT_EQ(-1, client.requestWriteFile("/tmp/telephony.log.gz"));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

// The second line shows the cut. A datagram holds 8192 bytes, of which 8 are id and sequence and 3
// the word MSG, leaving 8181. The time stamp takes 24 and a space one more, so 8156 of the 10000
// letters remain, and the newline is lost with the rest. The first line fits and keeps its
// newline.
TEST(LogLinkClient, SendsStampedLinesCutToOneDatagram) {
  QN_IN_PRIVATE_NETWORK();
  qntest::bringLoopbackUp();
  // A python server that answers the first socket's requests with a stray datagram and
  // registers the next socket.
  std::string result;
  // The script remembers the address of the first peer and answers it with LOG, which is no answer
  // to a registration, although it carries the valid id 4242. Another peer gets OK. It ends only
  // after two MSG lines and one more datagram, so the client must send all three or the join waits
  // for the script's 30 second timeout.
  std::thread server([&] {
    result = runPython(R"(
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(SERVER); s.settimeout(30)
first = None; lines = []
while len(lines) < 2:
    d, peer = s.recvfrom(65536)
    cid, seq = struct.unpack('<II', d[:8])
    if d[8:14] == b'CLIENT':
        first = first or peer
        word = b'LOG' if peer == first else b'OK'
        s.sendto(struct.pack('<II', 4242, 0) + word, peer)
    elif d[8:11] == b'MSG':
        check(cid == 4242, cid)
        lines.append(d[11:])
for p in lines:
    time.strptime(p[:24].decode(), '%a %b %d %H:%M:%S %Y')
    check(p[24:25] == b' ', p[:30])
check(lines[0][25:] == b'short line\n', lines[0])
check(len(lines[1]) == 8181 and lines[1][25:] == b'y' * 8156, len(lines[1]))
d, peer = s.recvfrom(65536)
check(d[8:] == b'WRFILE/tmp/telephony.log.gz', d)
print('ok')
)");
  });
  // Python takes a while to start, and a request sent before its bind would be lost and spoil the
  // timing below.
  EXPECT_TRUE(waitForUdpPort(9111, 30s));
  TelephonyLoggerClient client;
  EXPECT_EQ(0, client.open(0));
  const auto start = std::chrono::steady_clock::now();
  // Stray datagrams must neither register the client nor end its wait, so the attempt has to last
  // for the 200 ms it was given. The lower bound is 190 ms to allow for rounding in the timeout.
  EXPECT_EQ(-1, client.connect("localhost", 9111, 200));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 190ms);
  EXPECT_LT(took, 1s);
  // The failed attempt closed the first socket. The new one sends from another port, by which the
  // script tells it from the first peer and answers OK.
  EXPECT_EQ(0, client.open(0));
  EXPECT_EQ(0, client.connect("localhost", 9111, 2000));
  EXPECT_EQ(4242u, client.clientId());
  EXPECT_GT(client.sendLine("short line\n", 11), 0);
  EXPECT_GT(client.printf("%s", std::string(10000, 'y').c_str()), 0);
  // The script never answers this request, so 0 means that it was sent and not that a file was
  // written.
  EXPECT_EQ(0, client.requestWriteFile("/tmp/telephony.log.gz"));
  // The thread writes result, so it may be read only after the join.
  server.join();
  EXPECT_EQ("ok", result);
}

}  // namespace
