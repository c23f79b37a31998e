// The simulated board's system clock: the host's, or the time written in the fixed-clock
// file under the unit root while that file exists.
#include <chrono>
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/system/SystemControl.h"
#include "support/UnitRoot.h"

namespace {

int64_t hostUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST(SimClock, FixedWhileTheFileExists) {
  qntest::UnitRoot root;
  platform::SystemControl& system = platform::systemControl();
  const int64_t before = hostUs();
  const int64_t now = system.clockUs();
  EXPECT_GE(now, before);
  EXPECT_LE(now, hostUs());
  root.writeFile(platform::SystemControl::kFixedClockPath, "1767323045\n");
  EXPECT_EQ(system.clockUs(), 1767323045'000000LL);
  EXPECT_EQ(system.clockUs(), 1767323045'000000LL);
  root.writeFile(platform::SystemControl::kFixedClockPath, "not a time\n");
  EXPECT_GE(system.clockUs(), before);
  std::filesystem::remove(root.real(platform::SystemControl::kFixedClockPath));
  EXPECT_GE(system.clockUs(), before);
}

}  // namespace
