// The log collector's select set: deadline choice, dispatch order, the entry limits.
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/select/QNTselectHolder.h"
#include "QNFTlib/select/QNTselectSet.h"

namespace {

// The clock stands still and differs on purpose from the times some tests pass in. With now
// 5'000'000 and a deadline of 5'020'000 the time-out is 20'000, while gNow would give 4'020'000,
// so the test can tell which of the two was used.
int64_t gNow = 1'000'000;
int64_t handClock() { return gNow; }

// Records every event it gets as "<name>:<event>".
class Recorder : public QNTselectHolder {
 public:
  // The log is held by reference and shared by the recorders of a test, which is how the order of
  // calls across holders becomes visible. It must be declared before them so that it outlives
  // them.
  Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  // The tests fill the set themselves, so this hook has nothing to add.
  void addToSelect(QNTselectSet& /*set*/, int64_t /*nowUs*/) override {}
  void onSelect(int event, uint32_t userWord, int64_t nowUs) override {
    // The expected logs use 1 for readable, 2 for writable and 8 for a time-out.
    log_.push_back(name_ + ":" + std::to_string(event));
    lastWord = userWord;
    lastNow = nowUs;
  }
  uint32_t lastWord = 0;
  int64_t lastNow = 0;

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

struct SocketPair {
  // EXPECT is used because ASSERT returns from the function and gtest does not allow that in a
  // constructor. If the call fails, both descriptors stay at -1.
  SocketPair() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fd)); }
  ~SocketPair() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  int fd[2] = {-1, -1};
};

// A time-out is the deadline minus now, and 0 once the deadline is reached: 300 - 100 gives 200,
// while 300 and 400 against 300 give 0. A now or a deadline that is zero or negative means no
// time-out at all.
TEST(QNTselectSetTest, TimeoutRule) {
  struct Case {
    int64_t now, deadline;
    uint64_t expected;
  } cases[] = {
      {100, 300, 200},
      {300, 300, 0},
      {400, 300, 0},
      {0, 300, QNTselectSet::kNoTimeout},
      {100, 0, QNTselectSet::kNoTimeout},
      {-5, 300, QNTselectSet::kNoTimeout},
      {100, -1, QNTselectSet::kNoTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.now) + " -> " + std::to_string(c.deadline));
    EXPECT_EQ(c.expected, QNTselectSet::timeoutFor(c.now, c.deadline));
  }
}

TEST(QNTselectSetTest, TheNearestDeadlineWinsAndOnlyItsHolderTimesOut) {
  std::vector<std::string> log;
  Recorder late(log, "late");
  Recorder early(log, "early");
  QNTselectSet set(handClock);
  const int64_t now = 5'000'000;
  ASSERT_TRUE(set.addTimer(&late, now, now + 5'000'000));
  ASSERT_TRUE(set.addTimer(&early, now, now + 20'000, 7));
  // A time-out is reported to its holder but not counted in the result, which covers descriptor
  // events.
  EXPECT_EQ(0, set.waitAndDispatch());
  EXPECT_EQ(20'000u, set.lastTimeoutUs());
  EXPECT_EQ(std::vector<std::string>{"early:8"}, log);
  EXPECT_EQ(7u, early.lastWord);
  // The holder is told the clock's time after the wait, not the now given to addTimer.
  EXPECT_EQ(gNow, early.lastNow);
  EXPECT_EQ(0, set.entries());
}

TEST(QNTselectSetTest, AnEqualDeadlineKeepsTheEarlierEntry) {
  std::vector<std::string> log;
  Recorder first(log, "first");
  Recorder second(log, "second");
  QNTselectSet set(handClock);
  ASSERT_TRUE(set.addTimer(&first, 10, 10));  // passed: zero time-out
  ASSERT_TRUE(set.addTimer(&second, 10, 10));
  // Both deadlines are equally near, and one holder is told per wait. Replacing the chosen entry
  // on an equal deadline would log second instead.
  EXPECT_EQ(0, set.waitAndDispatch());
  EXPECT_EQ(0u, set.lastTimeoutUs());
  EXPECT_EQ(std::vector<std::string>{"first:8"}, log);
}

TEST(QNTselectSetTest, ReadableComesBeforeWritableAndEntriesInTheirOrder) {
  std::vector<std::string> log;
  Recorder a(log, "a");
  Recorder b(log, "b");
  SocketPair one;
  SocketPair two;
  ASSERT_EQ(1, ::write(one.fd[1], "x", 1));
  ASSERT_EQ(1, ::write(two.fd[1], "y", 1));
  QNTselectSet set(handClock);
  // The socket of b is added first although it was created second, so the log shows table order
  // and not descriptor order.
  ASSERT_TRUE(set.add(two.fd[0], &b, QNTselectSet::kRead));
  ASSERT_TRUE(set.add(one.fd[0], &a, QNTselectSet::kRead | QNTselectSet::kWrite));
  // The result counts events, not entries: b is readable, and a is readable and also writable
  // because its send buffer is empty.
  EXPECT_EQ(3, set.waitAndDispatch());
  EXPECT_EQ((std::vector<std::string>{"b:1", "a:1", "a:2"}), log);
}

TEST(QNTselectSetTest, ANegativeDescriptorIsNeverCalledWithEvents) {
  std::vector<std::string> log;
  Recorder none(log, "none");
  Recorder ready(log, "ready");
  SocketPair pair;
  QNTselectSet set(handClock);
  // An entry with descriptor -1 is accepted and takes a slot, but has nothing to watch.
  ASSERT_TRUE(set.add(-1, &none, QNTselectSet::kRead | QNTselectSet::kWrite));
  ASSERT_TRUE(set.add(pair.fd[0], &ready, QNTselectSet::kWrite));
  EXPECT_EQ(1, set.waitAndDispatch());
  EXPECT_EQ(std::vector<std::string>{"ready:2"}, log);
}

TEST(QNTselectSetTest, The65thEntryIsRefusedAndTheTableEmptiesAfterAWait) {
  std::vector<std::string> log;
  Recorder first(log, "first");
  Recorder extra(log, "extra");
  SocketPair pair;
  QNTselectSet set(handClock);
  ASSERT_TRUE(set.add(pair.fd[0], &first, QNTselectSet::kWrite));
  // The count starts at 1 because the first entry is already in the table. The fillers use -1 and
  // so need no open descriptors.
  for (int i = 1; i < QNTselectSet::kMaxEntries; ++i) {
    ASSERT_TRUE(set.add(-1, &first, QNTselectSet::kRead));
  }
  // This end is open and writable, so the refusal can come from the full table alone; the same
  // call succeeds after the wait.
  EXPECT_FALSE(set.add(pair.fd[1], &extra, QNTselectSet::kWrite));
  EXPECT_FALSE(set.addTimer(&extra, 10, 10));
  EXPECT_EQ(QNTselectSet::kMaxEntries, set.entries());
  EXPECT_EQ(1, set.waitAndDispatch());
  EXPECT_EQ(std::vector<std::string>{"first:2"}, log);
  EXPECT_EQ(0, set.entries());
  EXPECT_TRUE(set.add(pair.fd[1], &extra, QNTselectSet::kWrite));
}

TEST(QNTselectSetTest, ADescriptorBeyondTheSetsIsRefused) {
  std::vector<std::string> log;
  Recorder holder(log, "h");
  // An fd_set of 1024 bits holds descriptors 0 to 1023, so 1024 is the first that cannot be
  // stored. The process limit must be at least 1025 or dup2 fails.
  const int high = ::dup2(STDERR_FILENO, 1024);
  ASSERT_EQ(1024, high) << "the test needs 1025 descriptors";
  QNTselectSet set(handClock);
  EXPECT_FALSE(set.add(high, &holder, QNTselectSet::kRead));
  EXPECT_FALSE(set.addWithDeadline(high, &holder, QNTselectSet::kWrite, 1, 2));
  EXPECT_TRUE(set.add(QNTselectSet::kMaxDescriptor, &holder, 0));
  EXPECT_EQ(1, set.entries());
  ::close(high);
}

TEST(QNTselectSetTest, ADeadlineOnADescriptorTimesOutWhenItStaysQuiet) {
  std::vector<std::string> log;
  Recorder quiet(log, "quiet");
  SocketPair pair;
  QNTselectSet set(handClock);
  // Nothing is written to the other end, so the wait runs out after 1100 - 100 = 1000
  // microseconds.
  ASSERT_TRUE(set.addWithDeadline(pair.fd[0], &quiet, QNTselectSet::kRead, 100, 1100));
  EXPECT_EQ(0, set.waitAndDispatch());
  EXPECT_EQ(std::vector<std::string>{"quiet:8"}, log);
}

}  // namespace
