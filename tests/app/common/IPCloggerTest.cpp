/*
 * Checks the logger by receiving the UDP datagrams it sends to a collector in the test. A
 * statement runs from QNmLock to QNmEnd or QNmUnlock and leaves as a time stamp, the logger's name
 * and level, the text and a closing zero byte. The stamp clock and TZ belong to the whole process,
 * so the test that changes them sets them again at its end. The version in the banner is read from
 * a file under a UnitRoot.
 */
#include <arpa/inet.h>
#include <cstdlib>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "app/common/IPClogger.h"
#include "app/common/MyApplication.h"
#include "app/common/QNFreadIoPort2.h"
#include "support/DatagramCollector.h"
#include "support/UnitRoot.h"

namespace {

using Collector = qntest::DatagramCollector;

const std::regex kStamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})");

// Checks the 23 characters of date and time and returns the rest, which starts with the space
// before the logger's name.
std::string withoutStamp(const std::string& line) {
  EXPECT_GE(line.size(), 24u);
  EXPECT_TRUE(std::regex_match(line.substr(0, 23), kStamp)) << line;
  return line.substr(23);
}

TEST(IPClogger, LineFormatAndLevelReset) {
  Collector collector;
  IPClogger log("HTML");
  log.setCollector(collector.address());
  std::string datagram;

  log << QNmLock;
  // Set after the lock and still in time for this statement, because the prefix is made later than
  // QNmLock. The level is back at 1 once the statement ends.
  log.setLevel(4);
  log << "Cannot connect" << QNmEnd;
  ASSERT_TRUE(collector.receive(datagram));
  // The length is given because the text holds a zero byte: 9 for the prefix, 14 for the words,
  // then the line end and the zero make 25.
  EXPECT_EQ(std::string(" HTML-4: Cannot connect\n\0", 25), withoutStamp(datagram));
  EXPECT_EQ(static_cast<int>(datagram.size()), log.lastSendResult());

  log << QNmLock << "next " << 7 << QNmEnd;
  ASSERT_TRUE(collector.receive(datagram));
  EXPECT_EQ(std::string(" HTML-1: next 7\n\0", 17), withoutStamp(datagram));

  // QNmUnlock ends a statement without a line end, and a statement without text still sends its
  // prefix.
  log.setLevel(-2) << QNmLock << QNmUnlock;
  ASSERT_TRUE(collector.receive(datagram));
  EXPECT_EQ(std::string(" HTML--2: \0", 11), withoutStamp(datagram));
}

TEST(IPClogger, LogLineIsOneWholeStatement) {
  Collector collector;
  IPClogger log("Storage");
  log.setCollector(collector.address());
  std::string datagram;
  // logLine locks, sets the level and ends the line in one call, and like the stream form it
  // leaves no level behind.
  log.logLine(4, "WARNING: Cannot connect");
  ASSERT_TRUE(collector.receive(datagram));
  EXPECT_EQ(std::string(" Storage-4: WARNING: Cannot connect\n\0", 37), withoutStamp(datagram));
  log.logLine(1, std::string("Exiting."));
  ASSERT_TRUE(collector.receive(datagram));
  EXPECT_EQ(std::string(" Storage-1: Exiting.\n\0", 22), withoutStamp(datagram));
}

// A text from outside inside a statement: the statement stays one line, its control
// characters escaped as the action log writes them, its backslashes and line end kept.
TEST(IPClogger, AStatementIsOneLineWhateverItsTextHolds) {
  Collector collector;
  IPClogger log("UI");
  log.setCollector(collector.address());
  struct Case {
    const char* text;
    const char* line;
  };
  // Line end, carriage return and tab get their letter escapes, other control characters two hex
  // digits. The only real line end is the one QNmEnd adds, so "ends" shows an escaped one followed
  // by a real one.
  const Case cases[] = {
      {"peer x\n2026-12-27 10:00:00.000 Core-1: forged",
       " UI-1: peer x\\n2026-12-27 10:00:00.000 Core-1: forged\n"},
      {"clear\x1b[2J bell\a del\x7f", " UI-1: clear\\x1b[2J bell\\x07 del\\x7f\n"},
      {"cr\r tab\t", " UI-1: cr\\r tab\\t\n"},
      {"a\\b stays", " UI-1: a\\b stays\n"},
      {"ends\n", " UI-1: ends\\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log << QNmLock << c.text << QNmEnd;
    std::string datagram;
    ASSERT_TRUE(collector.receive(datagram));
    // The zero byte is added here because a C string in the table cannot carry it.
    EXPECT_EQ(std::string(c.line) + '\0', withoutStamp(datagram));
  }
}

TEST(IPClogger, ConsoleOnlyInConsoleModes) {
  Collector collector;
  for (int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    IPClogger log("UI");
    log.setLogMode(mode);
    log.setCollector(collector.address());
    testing::internal::CaptureStdout();
    log << QNmLock << "hello" << QNmEnd;
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    std::string datagram;
    ASSERT_TRUE(collector.receive(datagram));
    if (mode == 1 || mode == 3) {
      // The console gets the same line, stamp included, without the datagram's closing zero byte.
      EXPECT_EQ(datagram.substr(0, datagram.size() - 1), out);
    } else {
      EXPECT_EQ("", out);
    }
  }
}

TEST(IPClogger, LongLinesLeaveInPieces) {
  Collector collector;
  IPClogger log("HTML");
  log.setCollector(collector.address());
  // 23 for the stamp and 9 for the name and level make 32, so 1368 letters fill a line of exactly
  // 1400 bytes.
  const int prefix = 23 + static_cast<int>(std::string(" HTML-1: ").size());
  std::string datagram;

  log << QNmLock << std::string(1400 - prefix, 'a').c_str() << QNmUnlock;
  ASSERT_TRUE(collector.receive(datagram));
  // The limit of 1400 applies to the text; the closing zero byte comes on top of it.
  EXPECT_EQ(1401u, datagram.size());
  EXPECT_EQ('\0', datagram.back());

  log << QNmLock << std::string(1401 - prefix, 'b').c_str() << QNmUnlock;
  ASSERT_TRUE(collector.receive(datagram));
  // One letter more: the first piece is full and has no zero byte, and the last letter follows
  // with the zero, which therefore marks the end of the whole line.
  EXPECT_EQ(1400u, datagram.size());
  ASSERT_TRUE(collector.receive(datagram));
  EXPECT_EQ(std::string("b\0", 2), datagram);
}

TEST(IPClogger, NothingLeavesWithoutACollector) {
  // Without a collector the old client sent to 0.0.0.0:65535, which reaches this host.
  Collector local(65535);
  if (!local.bound()) GTEST_SKIP() << "port 65535 is in use";
  IPClogger log("Core");
  MyApplication app;
  app.logMode = 0;
  log.start(app, nullptr);
  log << QNmLock << "line" << QNmEnd;
  EXPECT_EQ(0, log.lastSendResult());
  std::string datagram;
  EXPECT_FALSE(local.receive(datagram, 200));
}

TEST(IPClogger, StampsInUtcOrLocalTimeByProcessSetting) {
  const char* previous = std::getenv("TZ");
  // Copied, because the setenv call below may invalidate the pointer getenv returned.
  const std::string saved = previous != nullptr ? previous : "";
  // In a POSIX TZ value the sign is reversed: XST-5 is five hours ahead of UTC.
  setenv("TZ", "XST-5", 1);
  tzset();
  Collector collector;
  IPClogger log("Core");
  log.setCollector(collector.address());
  struct Case {
    IPClogger::StampClock clock;
    long aheadOfUtc;
  };
  for (const Case& c :
       {Case{IPClogger::StampClock::utc, 0}, Case{IPClogger::StampClock::local, 5 * 3600}}) {
    IPClogger::setStampClock(c.clock);
    const time_t before = time(nullptr);
    log << QNmLock << "x" << QNmEnd;
    std::string datagram;
    ASSERT_TRUE(collector.receive(datagram));
    tm parts{};
    ASSERT_NE(nullptr, strptime(datagram.substr(0, 19).c_str(), "%Y-%m-%d %H:%M:%S", &parts));
    // The shown digits are read as if they were UTC, so local time comes out 18000 seconds ahead.
    // The two seconds of tolerance cover the time between taking the clock and the stamp.
    const long shown = static_cast<long>(timegm(&parts));
    EXPECT_NEAR(static_cast<double>(before + c.aheadOfUtc), static_cast<double>(shown), 2.0)
        << datagram;
  }
  IPClogger::setStampClock(IPClogger::StampClock::local);
  if (previous != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(IPClogger, StatementsOfThreadsNeverMix) {
  Collector collector;
  IPClogger log("HTML");
  log.setCollector(collector.address());
  constexpr int kThreads = 4;
  constexpr int kLines = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      // Each line is built from several insertions. The lock held from QNmLock to QNmEnd keeps
      // other threads' pieces out of it.
      for (int n = 0; n < kLines; ++n)
        log << QNmLock << "T" << t << " " << n << " "
            << "end" << QNmEnd;
    });
  }
  // Read while the threads write, so the socket's buffer never overflows.
  const std::regex whole(R"( HTML-1: T\d \d+ end\n)");
  int received = 0;
  std::string datagram;
  // A lost datagram ends the loop through receive giving false, so the test fails on the count
  // instead of waiting forever.
  while (received < kThreads * kLines && collector.receive(datagram)) {
    ++received;
    const std::string line = withoutStamp(datagram);
    EXPECT_TRUE(std::regex_match(line.substr(0, line.size() - 1), whole)) << line;
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(kThreads * kLines, received);
}

TEST(IPClogger, BannerWithVersionFromTheUnit) {
  qntest::UnitRoot root;
  root.writeFile("/flash/dovuvez/version.txt", "Orvane\nbuild 7\n1.2.3\n");
  Collector collector;
  IPClogger log("Core");
  MyApplication app;
  app.logMode = 0;
  app.logUdpAddr = collector.address();
  // start takes the collector from the application's settings and sends the banner, whose version
  // is the third line of the file.
  log.start(app, nullptr);
  std::string datagram;
  ASSERT_TRUE(collector.receive(datagram));
  const std::string expected =
      std::string(" Core-1: ***** Orvane Core 1.2.3 - ") + IPClogger::buildDate() + " *****\n";
  EXPECT_EQ(expected + '\0', withoutStamp(datagram));
  EXPECT_TRUE(
      std::regex_match(IPClogger::buildDate(), std::regex(R"([A-Z][a-z]{2} [ 123]\d \d{4})")));

  // Read once: a later change of the file is not seen.
  root.writeFile("/flash/dovuvez/version.txt", "a\nb\n9.9\n");
  // The second start prints the banner here without stamp or prefix, still with the version read
  // first.
  QNTastrs printed;
  log.start(app, &printed);
  EXPECT_EQ(std::string("***** Orvane Core 1.2.3 - ") + IPClogger::buildDate() + " *****\n",
            printed.text());
}

TEST(IPClogger, VersionFileFaults) {
  struct Case {
    const char* content;  // null: no file
    const char* version;
  };
  // The version is the third line: a file without one, or with an empty one, is invalid, and a
  // missing final line end does no harm.
  const Case cases[] = {{nullptr, "not-found"},
                        {"a\nb\n", "invalid"},
                        {"a\nb\n\nd\n", "invalid"},
                        {"a\nb\n2.0", "2.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    qntest::UnitRoot root;
    if (c.content != nullptr) root.writeFile("/flash/dovuvez/version.txt", c.content);
    // A new logger for each case, since a logger reads its version only once.
    IPClogger log("HTML");
    EXPECT_STREQ(c.version, log.version().text());
  }
}

TEST(QNFreadIoPort2, ReadsTheCpldTypeOfTheSimulatedBoard) {
  qntest::UnitRoot root;
  QNTioPort2 record;
  ASSERT_EQ(0, QNFreadIoPort2(record, 0xD000));
  EXPECT_EQ(2, record.first);
  EXPECT_EQ(1, record.second);
}

}  // namespace
