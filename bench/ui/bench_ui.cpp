// The front panel's process as a user meets it, on a unit of core, storage and ui in a
// private network and IPC namespace: the delay from a knob step on the simulated panel
// to the changed panel picture (p50 and p99 over 200 steps, beside the 60-ms poll), the
// CPU that ui takes over 60 s idle beside a process that wakes every 60 ms, its memory
// after the start and after 1000 steps, and the display bytes a second on the main menu.
// Run by hand: build/bench/bench_ui. Prints the figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/ProcessStats.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::vector<int> picture() {
  std::vector<int> p;
  p.reserve(256 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) p.push_back(platform::SimPanel::pixel(x, y));
  }
  return p;
}

// One knob step and the time until the picture changed, in ms; -1 after a second.
double stepDelay(qntest::PanelDriver& hands, int steps) {
  const std::vector<int> before = picture();
  const auto start = Clock::now();
  hands.turnMain(steps);
  while (Clock::now() - start < 1s) {
    if (picture() != before)
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(200us);  // the picture is polled, no event to wait on
  }
  return -1;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

int run() {
  uitest::UiUnit u;
  if (!u.firstPoll()) {
    std::printf("ui did not poll its panel\n");
    return 1;
  }
  const pid_t ui = u.ui->pid();
  const long hz = sysconf(_SC_CLK_TCK);
  const long startKiB = qntest::residentKiB(ui);

  // The display bytes a second while the main menu stands still.
  const uint32_t bytesBefore = platform::SimPanel::dataBytes();
  const auto quietStart = Clock::now();
  std::this_thread::sleep_for(10s);  // the period measured
  const double quietSeconds = std::chrono::duration<double>(Clock::now() - quietStart).count();
  const double bytesPerSecond = (platform::SimPanel::dataBytes() - bytesBefore) / quietSeconds;

  // Key to picture: each step toggles the focus between Status and Phonebook.
  qntest::PanelDriver hands(u.unit.root().path(), "bench", 5ms);
  std::vector<double> delays;
  int lost = 0;
  for (int i = 0; i < 1000; ++i) {
    // Steps spread over the poll period: a step right after a picture change would
    // always wait a whole period.
    std::this_thread::sleep_for(std::chrono::milliseconds((i * 37) % 60));
    const double ms = stepDelay(hands, i % 2 == 0 ? 1 : -1);
    if (ms < 0) ++lost;
    if (i < 200 && ms >= 0) delays.push_back(ms);
  }
  const long afterKiB = qntest::residentKiB(ui);

  // Idle CPU beside a process that wakes every 60 ms.
  qntest::Program sleeper("python3", {"-c", "import time\nwhile True: time.sleep(0.06)"},
                          u.unit.root().real("/tmp/sleeper.out"));
  std::this_thread::sleep_for(1s);  // the interpreter's start is not counted
  const long uiBefore = qntest::cpuTicks(ui);
  const long sleeperBefore = qntest::cpuTicks(sleeper.pid());
  const auto idleStart = Clock::now();
  std::this_thread::sleep_for(60s);  // the period measured
  const double idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const double uiCpu =
      100.0 * static_cast<double>(qntest::cpuTicks(ui) - uiBefore) / hz / idleSeconds;
  const double sleeperCpu = 100.0 *
                            static_cast<double>(qntest::cpuTicks(sleeper.pid()) - sleeperBefore) /
                            hz / idleSeconds;

  std::printf(
      "key to picture over %zu steps: p50 %.1f ms, p99 %.1f ms (poll period 60 ms; %d of 1000 "
      "lost)\n",
      delays.size(), delays.empty() ? -1.0 : percentile(delays, 0.5),
      delays.empty() ? -1.0 : percentile(delays, 0.99), lost);
  std::printf("idle CPU over %.0f s: ui %.3f %%, a process waking every 60 ms %.3f %%\n",
              idleSeconds, uiCpu, sleeperCpu);
  std::printf("memory (VmRSS): %ld KiB after the start, %ld KiB after 1000 steps\n", startKiB,
              afterKiB);
  std::printf("display data on the main menu: %.1f bytes/s over %.0f s\n", bytesPerSecond,
              quietSeconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qntest::insidePrivateNetwork())
    return qntest::runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(600)) == 0 ? 0 : 1;
  return run();
}
