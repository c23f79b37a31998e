/*
 * Runs the update programmer on its own thread against files under a unit root and checks what a
 * caller can read meanwhile. The fixture builds an archive and a partition file; a test then calls
 * openArchive(), start() on a device, and polls percent() or result() until the work ends. One
 * test polls through a select-loop timer, one holds the thread at its last progress report, and
 * one names a device that cannot be opened.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknSwUpdateThread.h"
#include "support/UnitRoot.h"
#include "support/UpdateTestSupport.h"

namespace {

using qntest::ArchiveMaker;
using qntest::mustPipe;
using qntest::mustRun;

// Polls the programmer from the select loop, as the web process does, every 10 ms.
class PercentPoll : public QNTselTim {
 public:
  explicit PercentPoll(QNTvknSwUpdateThread& thread) : thread_(thread) {}
  int64_t onTimer(int64_t now) override {
    last = thread_.percent();
    seen.push_back(last);
    return done() ? 0 : now + 10000;
  }
  // 100 means success and a negative value is an error code. Both are final; 0 to 99 means the
  // work goes on.
  bool done() const { return last == 100 || last < 0; }
  std::vector<int32_t> seen;
  int32_t last = 0;

 private:
  QNTvknSwUpdateThread& thread_;
};

// A programmer whose last progress report waits until the test lets it go on.
class HeldProgrammer : public QNTvknSwUpdateThread {
 public:
  void progress(int32_t percent) override {
    if (percent < 100) return;
    // Set before the wait, so the test can tell that the thread has arrived here and is being
    // held.
    reachedEnd = true;
    while (!release) std::this_thread::yield();
  }
  std::atomic<bool> reachedEnd{false};
  std::atomic<bool> release{false};
};

// Gives up after 20 seconds and returns false, so a condition that never comes true fails the
// caller's assertion.
bool pollUntil(const std::function<bool()>& cond) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

class ProgrammingThread : public testing::Test {
 protected:
  void SetUp() override {
    QNFptinit("PT-Main");
    ArchiveMaker maker(root_, "thread");
    maker.version(qntest::versionText("partition"));
    maker.image(1000000);
    image_ = maker.real("image");
    archive_ = maker.archive("/tmp/thread.tgz");
    // Zeros of the same length as the image, so a later cmp can match only if the image really
    // replaced them.
    mustPipe("head -c 1000000 /dev/zero > \"$1\"", {root_.real("/dev/sda6")});
    root_.writeFile("/etc/mtab", "/dev/sda6 /flash/alt ext3 ro 0 0\n");
  }

  qntest::UnitRoot root_;
  std::string image_;
  std::string archive_;
};

TEST_F(ProgrammingThread, ProgressPolledFromTheSelectLoopEndsAt100) {
  QNTvknSwUpdateThread programmer;
  ASSERT_EQ(programmer.openArchive(archive_.c_str()), 0);
  ASSERT_EQ(programmer.start("/dev/sda6"), 0);
  QNTselFDSET loop;
  QNTselLoop driver(loop);
  PercentPoll poll(programmer);
  loop.addTim(&poll, QNFtickUs() + 10000);
  const int64_t deadline = QNFtickUs() + 30000000;
  while (!poll.done() && QNFtickUs() < deadline) (void)driver.step(QNFtickUs());
  ASSERT_EQ(poll.last, 100);
  // Comparing i + 1 with size() avoids an unsigned wrap when the list is empty. Values may repeat
  // but not fall, and only the last may be 100.
  for (size_t i = 0; i + 1 < poll.seen.size(); ++i) {
    EXPECT_LE(poll.seen[i], poll.seen[i + 1]);
    EXPECT_LE(poll.seen[i], 99);
  }
  EXPECT_EQ(programmer.percent(), 100);
  EXPECT_EQ(programmer.result(), 0);
  int status = -1;
  qntest::commandOutput({"cmp", image_, root_.real("/dev/sda6")}, &status);
  EXPECT_EQ(status, 0);
  // The bank was unmounted before it was written.
  EXPECT_EQ(root_.readFile("/etc/mtab"), "");
}

TEST_F(ProgrammingThread, RunningThreadShows99AndCannotStartAgain) {
  HeldProgrammer programmer;
  ASSERT_EQ(programmer.openArchive(archive_.c_str()), 0);
  ASSERT_EQ(programmer.start("/dev/sda6"), 0);
  ASSERT_TRUE(pollUntil([&] { return programmer.reachedEnd.load(); }));
  // The thread has reported 100 but has not finished, so percent() still says 99.
  EXPECT_EQ(programmer.percent(), 99);
  // A refused second start returns -2 and must leave the target of the running one as it was.
  EXPECT_EQ(programmer.start("/dev/other"), -2);
  EXPECT_STREQ(programmer.target().text(), "/dev/sda6");
  programmer.release = true;
  ASSERT_TRUE(pollUntil([&] { return programmer.result() != QNTvknSwUpdateThread::kRunning; }));
  // Read twice because fetching the final value must not use it up.
  EXPECT_EQ(programmer.percent(), 100);
  EXPECT_EQ(programmer.percent(), 100);
}

TEST_F(ProgrammingThread, FailureIsReportedAsItsCode) {
  QNTvknSwUpdateThread programmer;
  ASSERT_EQ(programmer.openArchive(archive_.c_str()), 0);
  // start() still returns 0 here: the device is opened later, so the failure shows only in
  // result() and percent().
  ASSERT_EQ(programmer.start("/dev/sda9"), 0);
  ASSERT_TRUE(pollUntil([&] { return programmer.result() != QNTvknSwUpdateThread::kRunning; }));
  EXPECT_EQ(programmer.percent(), QNNupdateError::kCannotOpenDevice);
  EXPECT_EQ(programmer.percent(), QNNupdateError::kCannotOpenDevice);
}

}  // namespace
