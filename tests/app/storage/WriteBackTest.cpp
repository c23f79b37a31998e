// The write-back on the 3-s timer of the select loop, driven by an injected clock, and
// the messages that derive from stored variables (80, 132).
#include <cstdio>
#include <string>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/select/QNTselFDSET.h"
#include "StoreFixture.h"
#include "storage/store/TAVIXbuddyTimer.h"
#include "storage/store/TAVIXpollTimer.h"

namespace {

using storetest::unsignedItem;

class WriteBackTest : public storetest::StoreFixture {
 protected:
  // Steps the loop's timers at every whole second up to t (in seconds).
  void runUntil(int64_t seconds) {
    while (now < seconds * 1'000'000) {
      now += 1'000'000;
      fd_set w, r, e;
      int64_t earliest = 0;
      loop.prepare(w, r, e, earliest);
      loop.dispatch(w, r, e, 0);
    }
  }
  int writes() const {
    int n = 0;
    for (const auto& l : lines)
      n += l.second == "Updated config file /flash/conf/dovuvez.conf" ? 1 : 0;
    return n;
  }
  QNTselFDSET loop{[this] { return now; }};
};

TEST_F(WriteBackTest, ChangeIsWrittenTenToThirteenSecondsLaterWithLaterChangesRidingAlong) {
  now = 0;
  store->readConfig();
  TAVIXpollTimer timer(*store);
  loop.addTim(&timer, now + TAVIXpollTimer::kFirstDelayUs);
  runUntil(1);
  EXPECT_EQ(apply(unsignedItem(15, 60)), 1);  // t = 1 s
  const int64_t first = now;
  runUntil(9);
  EXPECT_EQ(apply(unsignedItem(24, 9200)), 1);  // t = 9 s rides along
  EXPECT_EQ(store->configChangedAt(), first);
  runUntil(11);
  EXPECT_EQ(writes(), 0);
  runUntil(14);
  // Timer runs at 10, 13, 16 s: the one at 13 s finds the change older than 10 s.
  EXPECT_EQ(writes(), 1);
  EXPECT_EQ(store->configChangedAt(), 0);
  EXPECT_EQ(fieldOf("SCREENTIMO"), "60");
  const std::string file = root.readFile("/flash/conf/dovuvez.conf");
  EXPECT_EQ(file.substr(130, 4), storetest::le32(60));
  EXPECT_EQ(file.substr(224, 4), storetest::le32(9200));
  runUntil(40);
  EXPECT_EQ(writes(), 1);
  // The flash network files follow the same rule (their stamp came from readConfig).
  EXPECT_NE(root.readFile("/flash/conf/interfaces"), "");
  EXPECT_TRUE(logged("/flash/conf/interfaces written."));
}

TEST_F(WriteBackTest, FailedWriteIsRetriedByTheNextPoll) {
  now = 0;
  store->readConfig();
  EXPECT_EQ(apply(unsignedItem(15, 61)), 1);
  // conftmp cannot be created while a folder stands in its place.
  ASSERT_EQ(0, ::mkdir(root.real("/flash/conf/conftmp").c_str(), 0755));
  store->poll(11'000'000);
  EXPECT_TRUE(logged("Cannot write config file to /flash/conf/conftmp"));
  EXPECT_NE(store->configChangedAt(), 0);
  ASSERT_EQ(0, ::rmdir(root.real("/flash/conf/conftmp").c_str()));
  store->poll(14'000'000);
  EXPECT_EQ(writes(), 1);
  EXPECT_EQ(store->configChangedAt(), 0);
}

TEST_F(WriteBackTest, FinalWriteAtShutdownUnlessWritingIsOff) {
  store->readConfig();
  EXPECT_EQ(apply(unsignedItem(15, 62)), 1);
  store.reset();
  EXPECT_EQ(root.readFile("/flash/conf/dovuvez.conf").substr(130, 4), storetest::le32(62));
  EXPECT_NE(root.readFile("/flash/conf/interfaces"), "");
  makeStore();
  store->readConfig();
  EXPECT_EQ(apply(unsignedItem(15, 63)), 1);
  store->setWriteEnabled(false);
  store->poll(60'000'000);
  store.reset();
  EXPECT_EQ(root.readFile("/flash/conf/dovuvez.conf").substr(130, 4), storetest::le32(62));
}

TEST_F(WriteBackTest, RegistrationMessage) {
  store->readConfig();
  struct Case {
    uint32_t visibility;
    uint32_t word;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 0}, Case{3, 0}}) {
    SCOPED_TRACE(c.visibility);
    store->record().setNumber(ConfigRecord::kVisibility, c.visibility);
    QNTudpcommMsg m(8, 4000);
    store->encodeRegistration(m);
    const std::string body(reinterpret_cast<const char*>(m.payload()),
                           static_cast<size_t>(m.length()));
    using storetest::le32;
    EXPECT_EQ(body, le32(80) + std::string("ORVANE\0public\0lumbra\0", 21) + le32(1) +
                        le32(c.word) + le32(1));
  }
  store->registerDevice();
  EXPECT_TRUE(logged("Registering dev(ORVANE) grp(public)"));
}

TEST_F(WriteBackTest, DirectoryServerForTheCodec) {
  struct Case {
    const char* server;
    std::string host;
    uint16_t port;
  };
  const Case cases[] = {
      {"dir.example.org:4000", "dir.example.org", 4000},
      {"dir.example.org", "dir.example.org", 24308},
      {":4000", ":4000", 24308},
      {"10.0.0.1:70000", "10.0.0.1", 24308},
      {"10.0.0.1:0", "10.0.0.1", 24308},
      {"10.0.0.1:port", "10.0.0.1", 24308},
      {"10.0.0.1:", "10.0.0.1", 24308},
      {"a:b:65535", "a:b", 65535},
  };
  using storetest::le32;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    makeStore();
    store->readConfig();
    store->record().setText(ConfigRecord::kDirectoryServer, c.server);
    QNTudpcommMsg m(8, 4000);
    // Hardware, then Codec, then Telephony: only the message completing the set sends.
    EXPECT_FALSE(store->presenceChanged(1u << 1, m));
    EXPECT_FALSE(store->presenceChanged((1u << 1) | (1u << 2), m));
    EXPECT_EQ(m.length(), 0);
    EXPECT_TRUE(store->presenceChanged((1u << 1) | (1u << 2) | (1u << 6) | (1u << 4), m));
    const std::string body(reinterpret_cast<const char*>(m.payload()),
                           static_cast<size_t>(m.length()));
    const char port[2] = {static_cast<char>(c.port & 0xFF), static_cast<char>(c.port >> 8)};
    EXPECT_EQ(body, le32(132) + c.host + std::string(1, '\0') + std::string(port, 2));
    EXPECT_TRUE(logged("Set Tavix server to " + c.host + ":" + std::to_string(c.port)));
    QNTudpcommMsg later(8, 4000);
    EXPECT_FALSE(store->presenceChanged(0xFFFF, later));
    EXPECT_EQ(later.length(), 0);
  }
  // Empty at the moment the set completes: nothing, and never later.
  makeStore();
  store->readConfig();
  store->record().setText(ConfigRecord::kDirectoryServer, "");
  QNTudpcommMsg m(8, 4000);
  EXPECT_FALSE(store->presenceChanged(0x46, m));
  store->record().setText(ConfigRecord::kDirectoryServer, "dir.example.org");
  EXPECT_FALSE(store->presenceChanged(0x46, m));
  EXPECT_EQ(m.length(), 0);
}

}  // namespace

namespace {

TEST_F(WriteBackTest, FailedLiveWriteIsRetriedByThePoll) {
  store->readConfig();
  std::remove(root.real("/etc/network/.keep").c_str());
  ASSERT_EQ(0, ::rmdir(root.real("/etc/network").c_str()));
  QNTudpcommMsg m(8, 4000);
  const std::string b = storetest::unsignedItem(3, 0x0A000005);
  m.setPayload(b.data(), static_cast<int>(b.size()));
  store->applyVariables(m);
  EXPECT_TRUE(logged("Error writing IP/WPA config"));
  ASSERT_EQ(0, ::mkdir(root.real("/etc/network").c_str(), 0755));
  lines.clear();
  store->poll(3'000'000);
  EXPECT_TRUE(logged("IP/WPA settings updated"));
  EXPECT_NE(root.readFile("/etc/network/interfaces").find("address 10.0.0.5"), std::string::npos);
  // Once written, the poll leaves the live files alone.
  lines.clear();
  store->poll(6'000'000);
  EXPECT_FALSE(logged("IP/WPA settings updated"));
}

}  // namespace

namespace {

// The live files on the loop's deferred-write timer: a change alone is written on the
// loop step after its update, changes that follow within half a second ride along to
// the end of that window and are written there once.
TEST_F(WriteBackTest, LiveFilesFollowABurstAtMostTwiceASecond) {
  store->readConfig();
  TAVIXbuddyTimer timer(*store);
  loop.addTim(&timer, 0);
  store->setBuddyTimer(&timer);
  auto step = [this] {
    fd_set w, r, e;
    int64_t earliest = 0;
    loop.prepare(w, r, e, earliest);
    loop.dispatch(w, r, e, 0);
  };
  auto address = [this](uint32_t value) {
    QNTudpcommMsg m(8, 4000);
    const std::string b = storetest::unsignedItem(3, value);
    m.setPayload(b.data(), static_cast<int>(b.size()));
    store->applyVariables(m);
  };
  auto writes = [this] {
    int n = 0;
    for (const auto& l : lines) n += l.second == "IP/WPA settings updated" ? 1 : 0;
    return n;
  };
  auto fileHas = [this](const std::string& text) {
    return root.readFile("/etc/network/interfaces").find(text) != std::string::npos;
  };
  lines.clear();
  address(0x0A000001);
  EXPECT_EQ(writes(), 0);  // not inside the update
  step();
  EXPECT_EQ(writes(), 1);
  EXPECT_TRUE(fileHas("address 10.0.0.1"));
  const int64_t first = now;
  for (uint32_t a : {0x0A000002u, 0x0A000003u, 0x0A000004u}) {
    now += 100'000;
    address(a);
    step();
  }
  EXPECT_EQ(writes(), 1);
  EXPECT_TRUE(fileHas("address 10.0.0.1"));
  now = first + MyStore::kLiveWriteGapUs - 1;
  step();
  EXPECT_EQ(writes(), 1);
  now = first + MyStore::kLiveWriteGapUs;
  step();
  EXPECT_EQ(writes(), 2);
  EXPECT_TRUE(fileHas("address 10.0.0.4"));
  // Quiet again: the timer is idle, the next change waits for its own window only.
  EXPECT_FALSE(timer.isActive());
  now += 2'000'000;
  address(0x0A000005);
  step();
  EXPECT_EQ(writes(), 3);
  store->setBuddyTimer(nullptr);
}

}  // namespace
