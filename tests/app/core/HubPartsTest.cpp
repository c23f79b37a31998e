// The core's parts that need no running hub: event masks, board watchdog.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "app/common/IPClogger.h"
#include "app/core/server/MyServer.h"
#include "app/core/server/QNTcgosBoard.h"
#include "app/core/server/QNTcgosLib.h"
#include "app/core/server/QNTcgosWatchdog.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace {

// The hub and the watchdog take their clock in microseconds as an argument, so these tests step
// through time without waiting.
constexpr int64_t kSecond = 1'000'000;

// Level 0 gives binary 1001, level 1 adds the bit 4 and level 2 the bit 2; levels below 0 or above
// 2 act like the nearest of these.
TEST(MyServer, EventMaskFollowsTheCoreLogLevel) {
  const std::pair<int, uint32_t> cases[] = {{-3, 9}, {0, 9}, {1, 13}, {2, 15}, {7, 15}};
  for (const auto& [level, mask] : cases) EXPECT_EQ(mask, MyServer::eventMaskFor(level)) << level;
}

// A connect from a peer at 127.0.0.2 (not the local host inside the namespace), handled
// by the hub at the given clock: the slot it was given, or -1 when it was refused.
int connectFrom(MyServer& hub, QNTudpSocket& peer, int type, int64_t now) {
  // Besides the slot or the refusal, -2 means that the hub took no datagram and -3 that no reply
  // of the expected size came.
  QNTsockAddr local;
  local.setIPv4(0x7F000002, 0);
  // A peer that tries again keeps the socket it was bound with.
  if (!peer.isOpen() && peer.openBound(QNTsockAddr::loopbackIPv4(MyServer::kPort), local) != 0)
    return -1;
  peer.setDestination(QNTinetAddr(0x7F000001, MyServer::kPort));
  QNTudpcommHeader header;
  header.type = QNTudpcommHeader::kConnect;
  header.destination = 0xFFFF;
  uint8_t datagram[QNTudpcommHeader::kSize + 4];
  header.writeTo(datagram);
  // The type goes out low byte first: 5 becomes 05 00 00 00.
  for (int i = 0; i < 4; ++i)
    datagram[QNTudpcommHeader::kSize + i] = static_cast<uint8_t>(type >> (8 * i));
  peer.sendDatagram(datagram, sizeof datagram);
  // The hub runs on this thread, so the datagram must be sent before this call and the reply can
  // be read just after it.
  if (!hub.onReceive(now)) return -2;
  uint8_t reply[64];
  const int n = peer.receiveDatagram(reply, sizeof reply, 1'000'000);
  if (n != QNTudpcommHeader::kSize + 4) return -3;
  // The slot arrives as an unsigned number; a refusal of 0xFFFFFFFF turns into -1 here.
  return static_cast<int>(
      qntest::readU32(std::string(reinterpret_cast<char*>(reply) + QNTudpcommHeader::kSize, 4)));
}

// Fills the pending logins with a group at 0 s and one more at 3 s, so that the two windows end at
// different passes and a freed slot can be taken again.
TEST(MyServer, RemoteConnectionsWithoutLoginAreDroppedAfterTheWindow) {
  QN_IN_PRIVATE_NETWORK();
  // No CoreUnit is built here, so the test brings up the interface itself before the hub listens.
  ASSERT_TRUE(qntest::bringLoopbackUp());
  qntest::UnitRoot root;
  IPClogger log("Core");
  MyServer hub(0, log);
  ASSERT_EQ(0, hub.listen(MyServer::kPort));
  const int64_t start = 100 * kSecond;
  // One fewer than the limit: the late peer takes the last place and the next one is refused.
  QNTudpSocket early[MyServer::kMaxPendingLogins - 1];
  for (QNTudpSocket& peer : early) EXPECT_GE(connectFrom(hub, peer, 4, start), 0);
  QNTudpSocket late;
  EXPECT_GE(connectFrom(hub, late, 5, start + 3 * kSecond), 0);
  QNTudpSocket refused;
  EXPECT_EQ(-1, connectFrom(hub, refused, 5, start + 3 * kSecond));
  EXPECT_EQ(-1, hub.findClientOfType(4, -1));  // none of them holds its type
  // A pass within a connection's window keeps it; the first pass after drops it.
  hub.onTimer(start + MyServer::kLoginWindowUs);
  // The window's last microsecond still counts as inside, so nobody has gone yet.
  EXPECT_EQ(MyServer::kMaxPendingLogins, hub.clientCount());
  hub.onTimer(start + MyServer::kLoginWindowUs + 1);
  // The early group is gone and the late peer, connected 3 s after it, remains.
  EXPECT_EQ(1, hub.clientCount());
  EXPECT_GE(connectFrom(hub, refused, 5, start + 6 * kSecond), 0);
  hub.onTimer(start + 3 * kSecond + MyServer::kLoginWindowUs + 1);
  // Again one, but now it is the peer that was refused at first: it connected at 6 s, and the late
  // one has run out.
  EXPECT_EQ(1, hub.clientCount());
}

TEST(QNTcgosWatchdog, ArmsFeedsAndDisablesThroughTheSimulatedBoard) {
  qntest::UnitRoot root;
  QNTcgosLib lib;
  ASSERT_EQ(0, lib.initialize());
  QNTcgosBoard board;
  ASSERT_EQ(0, board.open(0));
  QNTcgosWatchdog watchdog;
  ASSERT_EQ(0, watchdog.open(board, 0));
  ASSERT_TRUE(watchdog.start(10000, 100 * kSecond));
  // The gaps between feeds are 5, 5 and 7 s. The result is true for a gap longer than those before
  // it, so the equal second gap gives false, though that feed triggers the board as well. The
  // longest gap is then the 7 s from 110 to 117.
  EXPECT_TRUE(watchdog.feed(105 * kSecond));
  EXPECT_FALSE(watchdog.feed(110 * kSecond));
  EXPECT_TRUE(watchdog.feed(117 * kSecond));
  EXPECT_EQ(static_cast<uint64_t>(7 * kSecond), watchdog.longest());
  // Taken down in the reverse order of the start: watchdog, board, library.
  watchdog.disable();
  board.close();
  lib.uninitialize();
  const std::vector<std::string> expected = {"cgos initialize",
                                             "cgos available",
                                             "cgos board open 0",
                                             "cgos watchdog available 0",
                                             "watchdog arm 10 10000 3600000 0",
                                             "watchdog trigger",
                                             "watchdog trigger",
                                             "watchdog trigger",
                                             "watchdog disable",
                                             "cgos board close",
                                             "cgos uninitialize"};
  EXPECT_EQ(expected, root.actions());
}

TEST(QNTcgosWatchdog, FailuresOfTheBoardLibrary) {
  qntest::UnitRoot root;
  QNTcgosBoard none;
  QNTcgosWatchdog watchdog;
  // Fails before reaching the library: the list of calls below has no entry for it.
  EXPECT_EQ(-8796, watchdog.open(none, 0));
  QNTcgosBoard board;
  EXPECT_EQ(-8796, board.open(1));
  ASSERT_EQ(0, board.open(0));
  EXPECT_EQ(-8793, watchdog.open(board, 3));

  // A pending reboot leaves the watchdog armed at the exit.
  ASSERT_EQ(0, watchdog.open(board, 0));
  (void)watchdog.start(10000, kSecond);
  // After this, disable() leaves no "watchdog disable" in the list.
  watchdog.keepArmed();
  watchdog.disable();
  const std::vector<std::string> expected = {
      "cgos board open 1", "cgos board open 0", "cgos watchdog available 3",
      "cgos watchdog available 0", "watchdog arm 10 10000 3600000 0"};
  EXPECT_EQ(expected, root.actions());
}

// Each call the start makes can fail; the library's own start tries one install.
TEST(QNTcgosLib, StartFailuresOfTheLibrary) {
  struct Case {
    const char* failing;
    int result;
    std::vector<std::string> calls;
  };
  // A failed initialize leads to one install. If that fails too, the start ends with -8799; if it
  // succeeds, initialize is tried once more, and its second failure gives -8798.
  const Case cases[] = {
      {"", 0, {"cgos initialize", "cgos available"}},
      {"cgos available", -8797, {"cgos initialize", "cgos available"}},
      {"cgos initialize\ncgos install", -8799, {"cgos initialize", "cgos install 1"}},
      {"cgos initialize", -8798, {"cgos initialize", "cgos install 1", "cgos initialize"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // A fresh root per case keeps the recorded calls of one case out of the next.
    qntest::UnitRoot root;
    // Names the calls that are to fail, one per line, and must be written before the library
    // starts.
    root.writeFile("/var/lib/simboard/cgos-fail", std::string(c.failing) + "\n");
    QNTcgosLib lib;
    EXPECT_EQ(c.result, lib.initialize());
    EXPECT_EQ(c.calls, root.actions());
  }
}

}  // namespace
