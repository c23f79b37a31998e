#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/delay/QNTdelayLoop.h"

namespace {

// A microsecond clock whose measurements take the scripted durations in turn (the
// last one repeats): each pair of readings is one measurement.
class ScriptedTicks : public QNTtickSource {
 public:
  explicit ScriptedTicks(std::vector<int> durations) : durations_(std::move(durations)) {}
  int32_t ticks() override {
    if (reads_++ % 2 == 1) {
      const size_t i = measurements_ < durations_.size() ? measurements_ : durations_.size() - 1;
      now_ += durations_[i];
      ++measurements_;
    }
    return now_;
  }
  int64_t ticksPerSecond() override { return 1000000; }
  size_t measurements() const { return measurements_; }

 private:
  std::vector<int> durations_;
  int reads_ = 0;
  size_t measurements_ = 0;
  int32_t now_ = 1000;
};

class QNTdelayLoopCalibration : public ::testing::Test {
 protected:
  void TearDown() override { QNFsetTickSource(nullptr); }

  // Calibrates with the script, returns what was printed.
  std::string run(ScriptedTicks& ticks, QNTdelayLoop& loop, int minTime, int repetitions,
                  int* printed) {
    QNFsetTickSource(&ticks);
    testing::internal::CaptureStdout();
    *printed = loop.calibrate(minTime, repetitions);
    return testing::internal::GetCapturedStdout();
  }
};

TEST(QNTdelayLoop, ConstructorRaisesToOne) {
  QNTdelayLoop loop(0, -5);
  EXPECT_EQ(loop.time(), 1);
  EXPECT_EQ(loop.loops(), 1);
  EXPECT_EQ(loop.iterationsFor(1000), 1000);
  EXPECT_EQ(loop.iterationsFor(0), 0);
  QNTdelayLoop fast(3, 2000000000);
  EXPECT_EQ(fast.iterationsFor(1000), 666666666666LL);  // the product needs 64 bits
  loop.delay(0);
  QNTdelayLoop::spin(-3);
}

TEST_F(QNTdelayLoopCalibration, MinimumOfZeroStopsAfterTheFirstMeasurement) {
  ScriptedTicks ticks({7, 1, 1});
  QNTdelayLoop loop(1, 1);
  int printed = 0;
  const std::string out = run(ticks, loop, 0, 0, &printed);
  EXPECT_EQ(loop.loops(), 128);
  EXPECT_EQ(loop.time(), 7);
  EXPECT_EQ(ticks.measurements(), 1u);
  EXPECT_EQ(out, "Loops=128, Time=7\r\n");
  EXPECT_EQ(printed, static_cast<int>(out.size()));
}

TEST_F(QNTdelayLoopCalibration, DoublesUntilTheMinimumIsExceeded) {
  ScriptedTicks ticks({10, 50, 100, 150});
  QNTdelayLoop loop(1, 1);
  int printed = 0;
  const std::string out = run(ticks, loop, 100, 0, &printed);
  EXPECT_EQ(loop.loops(), 1024);  // 100 is not above the minimum
  EXPECT_EQ(loop.time(), 150);
  EXPECT_EQ(out, "Loops=1024, Time=150\r\n");
}

TEST_F(QNTdelayLoopCalibration, RepetitionsKeepTheShortestTime) {
  ScriptedTicks ticks({10, 150, 180, 120, 140});
  QNTdelayLoop loop(1, 1);
  int printed = 0;
  run(ticks, loop, 100, 3, &printed);
  EXPECT_EQ(loop.loops(), 256);
  EXPECT_EQ(loop.time(), 120);
  EXPECT_EQ(ticks.measurements(), 5u);
}

TEST_F(QNTdelayLoopCalibration, StopsAfterTwentyFourMeasurements) {
  ScriptedTicks ticks({1});
  QNTdelayLoop loop(1, 1);
  int printed = 0;
  run(ticks, loop, 1000000, 0, &printed);
  EXPECT_EQ(ticks.measurements(), 24u);
  EXPECT_EQ(loop.loops(), 128 << 23);
  EXPECT_EQ(loop.time(), 1);
}

TEST(QNTdelayLoop, CalibrationOnTheRealClock) {
  QNTdelayLoop loop(1, 1);
  testing::internal::CaptureStdout();
  loop.calibrate(50000, 1);  // five ticks of the real clock
  testing::internal::GetCapturedStdout();
  // A later, shorter repetition may end below the minimum, but never below a tick;
  // 128 iterations never take five ticks, so the count was doubled.
  EXPECT_GE(loop.time(), 10000);
  EXPECT_GE(loop.loops(), 256);
}

TEST(QNTdelayLoop, SpinReallyCounts) {
  // 3e8 stores take far more than one tick on any processor; a loop folded away by
  // the compiler would take none.
  const int64_t start = QNFtickUs();
  QNTdelayLoop::spin(300000000);
  EXPECT_GE(QNFtickUs() - start, 10000);
}

}  // namespace
