// The store's clock keeper: evaluation of answers from a stand-in NTP server in the
// test's network namespace (offsets, log lines, the recorded clock setting), the
// schedule on an injected clock, the user time of message 153 and message 14.
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "StoreFixture.h"
#include "storage/store/NTPquerier.h"
#include "storage/store/TAVIXclient.h"
#include "support/CoreUnit.h"
#include "support/NtpStandIn.h"

namespace {

// 2026-12-20 12:00:00.250 UTC.
constexpr int64_t kWallUs1970 = 1'797'768'000'250'000;
// The querier's wall clock counts microseconds from 1601, so the 1970 value is shifted by kUs1970.
const QNTti64 kWall(kWallUs1970 + QNTti64::kUs1970);
constexpr int64_t kTick = 50'000'000;

// Supplies the querier's time and collects its log lines. The functions it hands out capture this,
// so a Clock has to outlive the querier that holds them; the tests declare it first, which means
// it is destroyed last of the two.
class Clock {
 public:
  std::vector<std::pair<int, std::string>> lines;
  int64_t tick = kTick;

  NTPquerier::LogFn log() {
    return [this](int level, const std::string& line) { lines.emplace_back(level, line); };
  }
  StoreClock clock() {
    // Reads tick at each call, so a test moves the querier's time by assigning to tick; nothing
    // advances by itself.
    return [this] { return tick; };
  }
  bool logged(const std::string& text) const {
    for (const auto& l : lines) {
      if (l.second == text) return true;
    }
    return false;
  }
  // Matches a fragment, which serves for lines whose end is not spelled out and for showing that
  // no line of a kind was logged.
  bool loggedPart(const std::string& text) const {
    for (const auto& l : lines) {
      if (l.second.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// Evaluates until a query has been run and judged: its result.
int evaluateUntilJudged(NTPquerier& q, int64_t now) {
  // The deadline runs on real time because the query is answered on a thread, while now stays the
  // same for each call. Running out of time gives 0, which matches neither the 1 nor the -1 that
  // the tests expect.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < limit) {
    const int r = q.evaluate(now);
    if (r != 0) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling the query thread
  }
  return 0;
}

std::string fixedServer(int64_t us1970) { return std::to_string(us1970); }

// The table covers three bands on both sides: 0.4 s off is left alone, 0.8 s off sets the clock
// without a report, 3 s off sets it and logs it. The setting is the server's time, e.g.
// 1797768000.25 + 0.8 = 1797768001.05. The logged adjustment is current minus reported, so a
// server 3 s ahead reads -3000 msec.
TEST(NtpClock, DeviationsLeaveSetSilentlyOrSetWithALogLine) {
  QN_IN_PRIVATE_NETWORK();
  QNFptinit("PT-Main");
  struct Case {
    int64_t serverAhead;
    const char* setting;  // the recorded clock setting, or null
    const char* line;     // the "NTP reported" line, or null
  } cases[] = {
      {400'000, nullptr, nullptr},
      {-400'000, nullptr, nullptr},
      {800'000, "settimeofday 1797768001.050000", nullptr},
      {-800'000, "settimeofday 1797767999.450000", nullptr},
      {3'000'000, "settimeofday 1797768003.250000",
       "NTP reported: 2026-12-20 12:00:03.250 - current: 2026-12-20 12:00:00.250 - adjust by -3000 "
       "msec"},
      {-3'000'000, "settimeofday 1797767997.250000",
       "NTP reported: 2026-12-20 11:59:57.250 - current: 2026-12-20 12:00:00.250 - adjust by 3000 "
       "msec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serverAhead);
    // A new root for each case keeps actions() down to the settings made by this case.
    qntest::UnitRoot root;
    qntest::NtpStandIn server(root, {"--fixed-us", fixedServer(kWallUs1970 + c.serverAhead)});
    ASSERT_TRUE(server.ready());
    Clock clock;
    NTPquerier q(clock.clock(), clock.log());
    q.setWallClock([] { return kWall; });
    q.setServer("127.0.0.1");
    // Setting a server plans the first query 5 s after the injected tick. A judged success then
    // plans the next one 600 s after the time given to evaluate: 50 + 5 + 600 = 655 s.
    EXPECT_EQ(q.nextQueryTime(), kTick + 5'000'000);
    EXPECT_EQ(evaluateUntilJudged(q, kTick + 5'000'000), 1);
    EXPECT_EQ(q.nextQueryTime(), kTick + 5'000'000 + 600'000'000);
    EXPECT_TRUE(clock.logged("NTP: Query sucessful!"));
    std::vector<std::string> expected;
    if (c.setting) expected.push_back(c.setting);
    EXPECT_EQ(root.actions(), expected);
    if (c.line)
      EXPECT_TRUE(clock.logged(c.line));
    else
      EXPECT_FALSE(clock.loggedPart("NTP reported"));
  }
}

TEST(NtpClock, ReplyDatedOutsideTheSensibleYearsChangesNothing) {
  QN_IN_PRIVATE_NETWORK();
  QNFptinit("PT-Main");
  qntest::UnitRoot root;
  qntest::NtpStandIn server(
      root, {"--fixed-us", fixedServer(1'243'843'200'000'000)});  // 2009-06-01 08:00
  ASSERT_TRUE(server.ready());
  Clock clock;
  NTPquerier q(clock.clock(), clock.log());
  q.setWallClock([] { return kWall; });
  q.setServer("127.0.0.1");
  // evaluate is called 5 s before the time that setServer planned and still runs the query: the
  // question whether one is due is left to isDue.
  EXPECT_EQ(evaluateUntilJudged(q, kTick), -1);
  EXPECT_TRUE(clock.logged("NTP reported: 2009-06-01 08:00:00.000 - this doesn't make sense!"));
  EXPECT_TRUE(clock.loggedPart(
      "NTP reported: 2009-06-01 08:00:00.000 - current: 2026-12-20 12:00:00.250 - adjust by "));
  // A reply that makes no sense gives -1, yet the wait is the 600 s of an answered query, not the
  // 30 s that follow a failed one.
  EXPECT_EQ(q.nextQueryTime(), kTick + 600'000'000);
  EXPECT_TRUE(root.actions().empty());
}

TEST(NtpClock, ScheduleFollowsServerChangesSuccessAndFailure) {
  QN_IN_PRIVATE_NETWORK();
  QNFptinit("PT-Main");
  qntest::UnitRoot root;
  qntest::NtpStandIn server(root, {"--fixed-us", fixedServer(kWallUs1970)});
  ASSERT_TRUE(server.ready());
  Clock clock;
  NTPquerier q(clock.clock(), clock.log());
  q.setWallClock([] { return kWall; });
  EXPECT_FALSE(q.isDue(kTick));

  // The top-level domain .invalid is reserved, so this name does not resolve on a real network
  // either.
  q.setServer("no-such-host.invalid");
  EXPECT_TRUE(clock.logged("NTP: Added server [no-such-host.invalid]"));
  EXPECT_FALSE(q.isDue(kTick + 4'990'000));
  EXPECT_TRUE(q.isDue(kTick + 5'000'000));
  EXPECT_EQ(evaluateUntilJudged(q, kTick + 5'000'000), -1);
  EXPECT_TRUE(clock.logged("NTP: Query error -6546: no-such-host.invalid"));
  // A failure is retried 30 s after the evaluation: 5 + 30 = 35 s here, and 35 + 30 = 65 s after
  // the second one.
  EXPECT_EQ(q.nextQueryTime(), kTick + 35'000'000);
  // A second failure in a row is not logged again.
  const size_t before = clock.lines.size();
  EXPECT_EQ(evaluateUntilJudged(q, kTick + 35'000'000), -1);
  EXPECT_EQ(clock.lines.size(), before);
  EXPECT_EQ(q.nextQueryTime(), kTick + 65'000'000);

  // The server changes at 40 s while the retry is planned for 65 s. The new server replaces that
  // plan with its own 5 s delay, hence 45 s.
  clock.tick = kTick + 40'000'000;
  q.setServer("127.0.0.1");
  EXPECT_EQ(q.nextQueryTime(), kTick + 45'000'000);
  EXPECT_EQ(evaluateUntilJudged(q, kTick + 45'000'000), 1);
  EXPECT_EQ(q.nextQueryTime(), kTick + 645'000'000);
  EXPECT_EQ(q.successState(), 1);
  // A fresh success keeps the schedule when the server is set again; one older than a
  // day does not.
  q.setServer("127.0.0.1");
  // The injected tick still stands at 40 s, before the success at 45 s; this counts as fresh, and
  // the plan of 45 + 600 s stays.
  EXPECT_EQ(q.nextQueryTime(), kTick + 645'000'000);
  // One microsecond more than a day after the success at 45 s, which is enough to make it stale.
  clock.tick = kTick + 45'000'000 + 86'400'000'001;
  q.setServer("127.0.0.1");
  EXPECT_EQ(q.nextQueryTime(), clock.tick + 5'000'000);

  q.setServer("");
  // A next query time of 0 stands for no plan at all: isDue stays false even a million seconds on,
  // instead of taking 0 for long overdue.
  EXPECT_EQ(q.nextQueryTime(), 0);
  EXPECT_FALSE(q.isDue(clock.tick + 1'000'000'000'000));
  EXPECT_TRUE(q.servers().empty());
}

// Reads the configuration before each test and then drops the lines logged so far, so that a check
// of the log sees what the test itself caused.
class StoreTimeTest : public storetest::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    store->readConfig();
    lines.clear();
  }
  void handle(QNTudpcommMsg& message) {
    // The client lives for one message; what the message changes is held by the store, so the
    // checks look there.
    TAVIXclient link;
    link.setStore(store.get());
    link.handle(message);
  }
};

TEST_F(StoreTimeTest, ShutdownWhileAQueryWaitsOnASilentServer) {
  QN_IN_PRIVATE_NETWORK();
  qntest::NtpStandIn server(root, {"--silent"});
  ASSERT_TRUE(server.ready());
  store->ntp().setServer("127.0.0.1");
  EXPECT_EQ(store->ntp().evaluate(now), 0);
  QNTntpQuerier::NtpResult r;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Gives the query thread up to 2 s of real time to get going, so that the store is ended in the
  // middle of a query and not before it.
  while (store->ntp().takeResult(r) != 1 && std::chrono::steady_clock::now() < limit)
    std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  // Ending the store ends its querier too. It must break off the wait for the reply, as the server
  // never sends one.
  store.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

// Message 153 carries local time since 1601 and no zone; UTC is that time minus the zone set
// before. Both cases give the same UTC: 1797771600 - 60 * 60 and 1797750000 + 300 * 60 are both
// 1797768000.
TEST_F(StoreTimeTest, UserTimeTakesTheZoneAndWritesTheHardwareClock) {
  struct Case {
    int32_t zone;
    int64_t localUs1970;
    const char* line;
  } cases[] = {
      {60, 1'797'771'600'000'000,
       "User-specified time: 2026-12-20 13:00:00, 2026-12-20 12:00:00 UTC"},
      {-300, 1'797'750'000'000'000,
       "User-specified time: 2026-12-20 07:00:00, 2026-12-20 12:00:00 UTC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    qntest::UnitRoot unit;
    lines.clear();
    store->ntp().setTimezone(c.zone);
    QNTudpcommMsg m(8, 100);
    m.putU32(153).putU64(static_cast<uint64_t>(c.localUs1970 + QNTti64::kUs1970));
    handle(m);
    EXPECT_TRUE(logged(c.line));
    // The order matters: hwclock copies the system clock to the hardware clock, so the system
    // clock has to be set first.
    EXPECT_EQ(unit.actions(), (std::vector<std::string>{"settimeofday 1797768000.000000",
                                                        "/sbin/hwclock --systohc --utc"}));
    EXPECT_TRUE(logged("/sbin/hwclock ended with status 0"));
  }
  // A message without its time changes nothing.
  qntest::UnitRoot unit;
  QNTudpcommMsg shortMessage(8, 100);
  // Four bytes follow the code where the time takes eight.
  shortMessage.putU32(153).putU32(5);
  handle(shortMessage);
  EXPECT_TRUE(unit.actions().empty());
}

TEST_F(StoreTimeTest, TimeZoneChangesAreLoggedOnce) {
  EXPECT_EQ(store->ntp().timezone(), -300);
  EXPECT_TRUE(store->ntp().setTimezone(120));
  EXPECT_TRUE(logged("New timezone: 120"));
  // Here false means that the zone was already set. A refused zone gives false as well, so the
  // result alone does not tell the two apart.
  EXPECT_FALSE(store->ntp().setTimezone(120));
}

TEST_F(StoreTimeTest, ValuesOutsideTheClocksRangeAreRefusedAndSetNothing) {
  // Zones of more than a day either way: refused, the zone stays.
  for (int32_t zone : {INT32_MAX, INT32_MIN, 1441, -1441, 30000}) {
    SCOPED_TRACE(zone);
    lines.clear();
    // INT32_MIN has no positive counterpart in 32 bits, so a range check that negates the zone
    // would overflow on it.
    EXPECT_FALSE(store->ntp().setTimezone(zone));
    EXPECT_EQ(store->ntp().timezone(), -300);
    EXPECT_TRUE(
        logged("Timezone " + std::to_string(zone) + " refused: outside -1440..1440 minutes"));
  }
  // With the widest zones, times whose UTC lies outside 1970..2200 set no clock.
  constexpr uint64_t kFirst1970 = QNTti64::kUs1970;
  constexpr uint64_t kFirst2201 = NTPquerier::kLatestUs;
  constexpr uint64_t kDay = 86'400'000'000;
  // The limits apply to UTC, local minus zone. The lower one is inclusive: kFirst1970 + kDay at
  // zone 1440 gives kFirst1970 and is taken, one microsecond less is refused. The upper one is
  // exclusive: kFirst2201 - kDay at -1440 gives kFirst2201 and is refused. The values 1 << 63 and
  // UINT64_MAX would overflow or wrap if the zone were applied before a check.
  struct Case {
    int32_t zone;
    uint64_t local;
    bool taken;
  } cases[] = {
      {1440, uint64_t{1} << 63, false},     {-1440, UINT64_MAX, false},
      {1440, kFirst2201 + kDay + 1, false}, {0, 0, false},
      {1440, kFirst1970 + kDay - 1, false}, {1440, kFirst1970 + kDay, true},
      {-1440, kFirst2201 - kDay - 1, true}, {-1440, kFirst2201 - kDay, false},
      {-1440, kFirst1970 - kDay, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zone) + " " + std::to_string(c.local));
    qntest::UnitRoot unit;
    lines.clear();
    // Neighbouring cases share a zone, and setting the same zone again returns false, so an
    // unchanged zone has to pass too.
    ASSERT_TRUE(store->ntp().setTimezone(c.zone) || store->ntp().timezone() == c.zone);
    QNTudpcommMsg m(8, 100);
    m.putU32(153).putU64(c.local);
    handle(m);
    EXPECT_EQ(logged("User-specified time refused: " + std::to_string(c.local) +
                     " us since 1601 is outside the clock's range"),
              !c.taken);
    EXPECT_EQ(unit.actions().empty(), !c.taken);
    // The refused values never reach the zone either.
    EXPECT_EQ(store->ntp().timezone(), c.zone);
  }
}

TEST_F(StoreTimeTest, RegisteredUnitGetsTheDefaultServerOnlyWhenNoneIsSet) {
  // The poll starts a query of the default server: its name must stay unresolved here.
  QN_IN_PRIVATE_NETWORK();
  ASSERT_EQ(store->record().text(ConfigRecord::kNtpServer), "");
  // A pending change is stamped anew.
  now = 2'000'000;
  // Leaves a change pending with the stamp 2'000'000, so that the later stamp can be seen to come
  // from message 14.
  apply(storetest::unsignedItem(15, 9));
  EXPECT_EQ(store->configChangedAt(), 2'000'000);
  now = 7'000'000;
  QNTudpcommMsg m(8, 100);
  m.putU32(14);
  handle(m);
  EXPECT_EQ(store->record().text(ConfigRecord::kNtpServer), "pool.ntp.org");
  EXPECT_EQ(store->configChangedAt(), 7'000'000);
  EXPECT_TRUE(logged("New default NTP server: pool.ntp.org"));
  EXPECT_TRUE(logged("NTP: Added server [pool.ntp.org]"));
  EXPECT_EQ(store->ntp().servers(), std::vector<std::string>{"pool.ntp.org"});
  EXPECT_EQ(store->ntp().nextQueryTime(), 12'000'000);
  // Written by the poll that finds the stamp more than 10 s old.
  store->poll(17'000'000);
  // Exactly 10 s after the stamp of 7'000'000 is not enough. One microsecond later the file is
  // written and the stamp goes back to 0, which stands for nothing pending.
  EXPECT_NE(store->configChangedAt(), 0);
  store->poll(17'000'001);
  EXPECT_EQ(store->configChangedAt(), 0);
  // The name has 12 characters; the explicit length of 13 takes the closing NUL into the
  // comparison.
  EXPECT_EQ(root.readFile("/flash/conf/dovuvez.conf").substr(68, 13),
            std::string("pool.ntp.org\0", 13));

  lines.clear();
  now = 30'000'000;
  // Set directly on the record, which leaves the stamp at 0, so a stamp or a log line found below
  // could come from message 14 alone.
  store->record().setText(ConfigRecord::kNtpServer, "ntp.studio.example");
  handle(m);
  EXPECT_EQ(store->record().text(ConfigRecord::kNtpServer), "ntp.studio.example");
  EXPECT_EQ(store->configChangedAt(), 0);
  EXPECT_TRUE(lines.empty());
}

}  // namespace

namespace {

// Polls the store every 3 s of its clock until the front panel gets message 117: its
// payload, or "" when none came within the deadline. Other messages (presence) pass.
std::string pollUntilReported(MyStore& store, int64_t& now, QNTudpClient& ui) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < limit) {
    // A server set at 1 s is due at 6 s: the poll at 4 s passes it by and the one at 7 s finds it
    // due.
    now += 3'000'000;
    store.poll(now);
    // The first call waits longer and gives the query thread real time to finish; the later ones
    // drain what has already arrived.
    for (std::string m = qntest::nextMessage(ui, 20); !m.empty(); m = qntest::nextMessage(ui, 1)) {
      if (m.size() >= 4 && qntest::readU32(m, 0) == 117) return m;
    }
  }
  return "";
}

TEST(NtpClockUnit, PollReportsEachJudgedQueryToTheFrontPanel) {
  QN_IN_PRIVATE_NETWORK();
  QNFptinit("PT-Main");
  qntest::CoreUnit unit;
  std::unique_ptr<QNTudpClient> link = unit.attach(4);
  std::unique_ptr<QNTudpClient> ui = unit.attach(3);
  ASSERT_TRUE(link && ui);
  qntest::NtpStandIn server(unit.root(), {"--offset-us", "0"});
  ASSERT_TRUE(server.ready());
  IPClogger log("Storage");
  int64_t now = 1'000'000;
  // The store keeps a reference to now through the lambda and uses link and log, so these are
  // declared before it and outlive it.
  MyStore store(MyStore::kConfigFolder, link.get(), log, [&now] { return now; });
  store.ntp().setServer("127.0.0.1");
  std::string message = pollUntilReported(store, now, *ui);
  ASSERT_EQ(message.size(), 8u);
  EXPECT_EQ(qntest::readU32(message, 0), 117u);
  EXPECT_EQ(qntest::readU32(message, 4), 0u);

  store.ntp().setServer("no-such-host.invalid");
  message = pollUntilReported(store, now, *ui);
  ASSERT_EQ(message.size(), 8u);
  EXPECT_EQ(qntest::readU32(message, 0), 117u);
  // The result travels as an unsigned word, so the -2 of the failed query has to be cast before
  // the comparison.
  EXPECT_EQ(qntest::readU32(message, 4), static_cast<uint32_t>(-2));
}

}  // namespace
