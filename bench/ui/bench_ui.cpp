// The front panel's process as a user meets it, on a unit of core, storage and ui in a
// private network and IPC namespace. For four screens (the main menu, the phonebook with
// 300 entries, the status window with its meters moving and the screen saver):
// - the delay from a knob step on the simulated panel to the changed panel picture, p50
//   and p99 over 200 steps, beside the 60-ms poll;
// - the display bytes a second, beside a full frame written at every poll;
// - the CPU that ui takes, beside a process that only wakes every 60 ms;
// and ui's memory after the start and after every step, and the frame buffer turned into
// a PNG by the panel tool beside ImageMagick's convert on the same pixels (skipped when
// convert is missing). Run by hand: build/bench/bench_ui. Prints the figures and the
// machine's load; asserts nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/shm/QNTpanelFrame.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "UiUnit.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/ProcessStats.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using platform::SimPanel;

constexpr int kSteps = 200;
constexpr auto kLoadPeriod = 20s;
constexpr int kPictureRuns = 50;
constexpr int kPhonebookEntries = 300;
constexpr int kMeterShareKey = 0x76135902;
constexpr int kEsc = 15;
constexpr int kPhonebookKey = 16;

// A full frame as the display writer sends it: the changes writer sends row by row, each
// row two pixels a byte (128 bytes) after its column and row windows (two argument bytes
// each, which the controller counts as data too).
constexpr int kFullFrameBytes = SimPanel::kHeight * (SimPanel::kWidth / 2 + 4);
constexpr double kPollSeconds = 0.060;
constexpr double kFullFramePerSecond = kFullFrameBytes / kPollSeconds;

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The panel's rows from top down.
std::vector<uint8_t> picture(int top) {
  std::vector<uint8_t> p;
  p.reserve(static_cast<size_t>(SimPanel::kWidth * (SimPanel::kHeight - top)));
  for (int y = top; y < SimPanel::kHeight; ++y) {
    for (int x = 0; x < SimPanel::kWidth; ++x)
      p.push_back(static_cast<uint8_t>(SimPanel::pixel(x, y)));
  }
  return p;
}

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A step's delays in ms: to the first changed pixel, and to the last one of the change
// (a big change reaches the display row by row); -1 when nothing changed within a second.
struct StepTimes {
  double first = -1;
  double whole = -1;
};

// One knob step and the change it makes in the rows from top down. The change counts as
// whole once those rows stood still for kStill: far less than a poll period, so the next
// poll's change is not taken into it, and long enough that the next step never starts
// while the display is still being written (two steps within one poll would cancel out
// in the knob's position).
constexpr auto kStill = 20ms;

StepTimes stepDelay(qntest::PanelDriver& hands, int steps, int top) {
  std::vector<uint8_t> last = picture(top);
  const auto start = Clock::now();
  hands.turnMain(steps);
  StepTimes t;
  auto changedAt = start;
  while (Clock::now() - start < 1s) {
    std::vector<uint8_t> now = picture(top);
    const auto at = Clock::now();
    if (now != last) {
      if (t.first < 0) t.first = milliseconds(at - start);
      changedAt = at;
      last = std::move(now);
    } else if (t.first >= 0 && at - changedAt >= kStill) {
      break;
    }
    std::this_thread::sleep_for(200us);  // the picture is polled, no event to wait on
  }
  if (t.first >= 0) t.whole = milliseconds(changedAt - start);
  return t;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(std::lround(p * static_cast<double>(values.size() - 1)))];
}

struct Delays {
  double firstP50 = -1;
  double firstP99 = -1;
  double wholeP50 = -1;
  double wholeP99 = -1;
  int lost = 0;
  bool measured = false;
};

// kSteps knob steps, the direction of step i from direction(i), the change looked for in
// the rows from top down. Steps are spread over the poll period: a step right after a
// picture change would always wait a whole period.
Delays keyDelays(qntest::PanelDriver& hands, const std::function<int(int)>& direction, int top) {
  std::vector<double> first;
  std::vector<double> whole;
  Delays d;
  for (int i = 0; i < kSteps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds((i * 37) % 60));
    const StepTimes t = stepDelay(hands, direction(i), top);
    if (t.first < 0) {
      ++d.lost;
    } else {
      first.push_back(t.first);
      whole.push_back(t.whole);
    }
  }
  d.firstP50 = percentile(first, 0.50);
  d.firstP99 = percentile(first, 0.99);
  d.wholeP50 = percentile(whole, 0.50);
  d.wholeP99 = percentile(whole, 0.99);
  d.measured = true;
  return d;
}

// A process that does nothing but wake every 60 ms: the floor for a program with a
// 60-ms poll. Only async-signal-safe calls after the fork.
class Sleeper {
 public:
  Sleeper() {
    pid_ = fork();
    if (pid_ == 0) {
      const timespec period{0, 60'000'000};
      for (;;) nanosleep(&period, nullptr);
    }
  }
  ~Sleeper() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Sleeper(const Sleeper&) = delete;
  Sleeper& operator=(const Sleeper&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

struct Load {
  double uiCpu = 0;       // percent of one core
  double sleeperCpu = 0;  // percent of one core
  double bytesPerSecond = 0;
  double seconds = 0;
};

// ui's CPU and the display bytes over kLoadPeriod without keys, beside the sleeper's CPU.
Load measureLoad(pid_t ui, pid_t sleeper) {
  const uint32_t bytesBefore = SimPanel::dataBytes();
  const long long uiBefore = qntest::cpuNanoseconds(ui);
  const long long sleeperBefore = qntest::cpuNanoseconds(sleeper);
  const auto start = Clock::now();
  std::this_thread::sleep_for(kLoadPeriod);  // the period measured
  Load l;
  l.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double ns = l.seconds * 1e9;
  l.uiCpu = 100.0 * static_cast<double>(qntest::cpuNanoseconds(ui) - uiBefore) / ns;
  l.sleeperCpu = 100.0 * static_cast<double>(qntest::cpuNanoseconds(sleeper) - sleeperBefore) / ns;
  l.bytesPerSecond = (SimPanel::dataBytes() - bytesBefore) / l.seconds;
  return l;
}

// Writes the four levels of the audio-meter share every 10 ms, as an audio engine does:
// each level a triangle between -40 dB (empty) and 0 dB (full), with its own period, so
// that every poll of ui finds new levels.
class MeterWriter {
 public:
  MeterWriter() : share_(kMeterShareKey, 16) {
    if (share_.address == nullptr) return;
    thread_ = std::thread([this] { run(); });
  }
  ~MeterWriter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  MeterWriter(const MeterWriter&) = delete;
  MeterWriter& operator=(const MeterWriter&) = delete;
  bool writing() const { return share_.address != nullptr; }

 private:
  void run() {
    auto* bytes = static_cast<uint8_t*>(share_.address);
    for (int tick = 0; !stop_; ++tick) {
      for (int k = 0; k < 4; ++k) {
        const int period = 70 + 23 * k;  // in ticks of 10 ms
        const int phase = (tick + 17 * k) % period;
        const int tenths = -400 + 800 * std::min(phase, period - phase) / period;
        const auto v = static_cast<uint32_t>(static_cast<int32_t>(tenths));
        const uint8_t le[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                               static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        std::memcpy(bytes + 4 * k, le, 4);  // one store: ui never reads half a level
      }
      std::this_thread::sleep_for(10ms);
    }
  }

  QNTsharedMem share_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Screen {
  const char* name;
  Delays delays;
  Load load;
};

std::string le32(uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return b;
}

// Message 25: entries of direct addresses, "Remote 001" at 10.0.0.1 and so on.
std::string phonebook(int entries) {
  const auto nul = [](const std::string& t) { return t + std::string(1, '\0'); };
  std::string body;
  for (int i = 1; i <= entries; ++i) {
    char name[16];
    char address[16];
    std::snprintf(name, sizeof name, "Remote %03d", i);
    std::snprintf(address, sizeof address, "10.0.%d.%d", i / 250, i % 250 + 1);
    body += nul(address) + nul("") + nul("") + nul(name) + le32(4) + le32(0) + le32(0xFFFFFFFF) +
            le32(0xFFFFFFFF);
    for (int k = 0; k < 4; ++k) body += le32(0);
  }
  return body;
}

// A message to ui through the core's relay, from a shell-type client of its own: the
// unit's driver answers no keep-alives while the figures are taken, so the core has
// dropped it by then, and its buffer is too small for a long phonebook.
bool sendToUi(uint32_t code, const std::string& body) {
  QNTudpClient client;
  if (qntest::attachWithRetry(client, qntest::UnitDriver::kShellType) != 0) return false;
  QNTudpcommMsg msg(QNTudpClient::kHeaderSize,
                    QNTudpClient::kHeaderSize + 4 + static_cast<int>(body.size()));
  msg.putU32(code);
  msg.putBlock(body.data(), static_cast<int>(body.size()));
  return client.sendMsg(msg, uitest::UiUnit::kUiType) == 0;
}

// A program on the PATH, "" when there is none.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path == nullptr ? "/usr/bin:/bin" : path;
  size_t from = 0;
  while (from <= dirs.size()) {
    const size_t to = std::min(dirs.find(':', from), dirs.size());
    const std::string candidate = dirs.substr(from, to - from) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return "";
}

// p50 and mean of a command's run time over kPictureRuns runs, in ms; -1 when one failed.
std::pair<double, double> commandTimes(const std::vector<std::string>& argv) {
  std::vector<double> times;
  for (int i = 0; i < kPictureRuns; ++i) {
    int status = -1;
    const auto start = Clock::now();
    (void)qntest::commandOutput(argv, &status);
    times.push_back(milliseconds(Clock::now() - start));
    if (status != 0) return {-1, -1};
  }
  double sum = 0;
  for (double t : times) sum += t;
  return {percentile(times, 0.5), sum / static_cast<double>(times.size())};
}

long fileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? static_cast<long>(in.tellg()) : -1;
}

// The PNG decoded back to 8-bit grey by convert.
std::string decoded(const std::string& convert, const std::string& png) {
  return qntest::commandOutput({convert, png, "-depth", "8", "gray:-"});
}

// The frame buffer as a PNG: the panel tool's "frame" command beside convert on a raw
// copy of the same pixels (8-bit grey, level x 17, as the tool writes them).
void pictureFigures(qntest::UnitRoot& root) {
  root.writeFile("/tmp/bench/.keep", "");
  const std::string raw = root.real("/tmp/bench/frame.raw");
  const std::string toolPng = root.real("/tmp/bench/simpanel.png");
  const std::string convertPng = root.real("/tmp/bench/convert.png");
  {
    QNTsharedMem frame(kShmPanelFrameKey, kShmPanelFrameBytes);
    if (frame.address == nullptr || frame.created()) {
      std::printf("frame buffer to PNG: no frame buffer\n");
      return;
    }
    const auto* pixels = static_cast<const uint32_t*>(frame.address);
    std::string grey(static_cast<size_t>(kShmPanelFrameWidth * kShmPanelFrameHeight), '\0');
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<char>((pixels[i] & 0x0F) * 17);
    std::ofstream(raw, std::ios::binary) << grey;
  }
  const auto [toolP50, toolMean] =
      commandTimes({qntest::programPath("simpanel"), "frame", toolPng});
  std::printf("frame buffer to PNG, %d runs: simpanel frame p50 %.1f ms, mean %.1f ms, %ld bytes\n",
              kPictureRuns, toolP50, toolMean, fileSize(toolPng));
  const std::string convert = onPath("convert");
  if (convert.empty()) {
    std::printf(
        "  convert: skipped, ImageMagick's convert is not installed (scripts/setup.sh installs "
        "imagemagick)\n");
    return;
  }
  const auto [convertP50, convertMean] =
      commandTimes({convert, "-size", "256x64", "-depth", "8", "gray:" + raw, convertPng});
  std::string pixels;
  {
    std::ifstream in(raw, std::ios::binary);
    pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const bool same = decoded(convert, toolPng) == pixels && decoded(convert, convertPng) == pixels;
  std::printf(
      "  convert -size 256x64 -depth 8 gray:frame.raw frame.png: p50 %.1f ms, mean %.1f ms, "
      "%ld bytes; both PNGs hold the same pixels: %s\n",
      convertP50, convertMean, fileSize(convertPng), same ? "yes" : "NO");
}

void printScreen(const Screen& s) {
  std::printf("%-28s", s.name);
  if (s.delays.measured) {
    std::printf(" %6.1f %6.1f %6.1f %6.1f %4d", s.delays.firstP50, s.delays.firstP99,
                s.delays.wholeP50, s.delays.wholeP99, s.delays.lost);
  } else {
    std::printf(" %6s %6s %6s %6s %4s", "-", "-", "-", "-", "-");
  }
  std::printf(" %9.0f %7.3f %8.3f\n", s.load.bytesPerSecond, s.load.uiCpu, s.load.sleeperCpu);
}

int run() {
  std::printf("load average at the start: %s (%u cores)\n", loadAverage().c_str(),
              std::thread::hardware_concurrency());
  uitest::UiUnit u;
  if (!u.firstPoll()) {
    std::printf("ui did not poll its panel\n");
    return 1;
  }
  const pid_t ui = u.ui->pid();
  const long startKiB = qntest::residentKiB(ui);
  const Sleeper sleeper;
  qntest::PanelDriver hands(u.unit.root().path(), "bench", 5ms);
  std::vector<Screen> screens;

  pictureFigures(u.unit.root());

  // The main menu: each step moves the focus between Status and Phonebook.
  Screen menu{"main menu", {}, {}};
  menu.delays = keyDelays(
      hands, [](int i) { return i % 2 == 0 ? 1 : -1; }, 0);
  menu.load = measureLoad(ui, sleeper.pid());
  screens.push_back(menu);

  // The phonebook: the selection walks 100 entries down, then back up.
  if (!sendToUi(ipd_core_buddyList, phonebook(kPhonebookEntries)) ||
      !u.outputHas("Buddy list received, " + std::to_string(kPhonebookEntries) + " entries", 10s)) {
    std::printf("the phonebook did not arrive; ui's output:\n%s\n", u.output().c_str());
    return 1;
  }
  u.panel->click(kPhonebookKey);  // keys held across a poll, unlike the quick knob steps
  if (!u.until("the phonebook", uitest::phonebookShown, 10s)) {
    std::printf("the phonebook did not open\n");
    return 1;
  }
  Screen list{"phonebook, 300 entries", {}, {}};
  list.delays = keyDelays(
      hands, [](int i) { return (i / 100) % 2 == 0 ? 1 : -1; }, 0);
  list.load = measureLoad(ui, sleeper.pid());
  screens.push_back(list);

  // The status window with its meters moving: each step between pages 0 and 1, which
  // differ below the meters.
  for (int i = 0; i < 4 && !uitest::mainMenuShown(); ++i) {
    u.panel->click(kEsc);
    (void)u.until("the main menu", uitest::mainMenuShown, 2s);
  }
  u.panel->click(kEsc);
  if (!u.until("the status window", uitest::statusOverviewShown, 10s)) {
    std::printf("the status window did not open\n");
    return 1;
  }
  const MeterWriter meters;
  if (!meters.writing()) std::printf("no meter share: the meters stand still\n");
  Screen status{"status window, meters moving", {}, {}};
  status.delays = keyDelays(
      hands, [](int i) { return i % 2 == 0 ? 1 : -1; }, 20);
  status.load = measureLoad(ui, sleeper.pid());
  screens.push_back(status);

  // The screen saver, 5 s after the last key, the meters still moving.
  if (!sendToUi(ipd_core_sysvarUpdate, uitest::ulongItem(QNNsysvar::SCREENTIMO, 1)) ||
      !u.until("the screen saver", uitest::saverShown, 20s)) {
    std::printf("the screen saver did not come up\n");
    return 1;
  }
  Screen saver{"saver, meters moving", {}, {}};
  saver.load = measureLoad(ui, sleeper.pid());
  screens.push_back(saver);
  const long afterKiB = qntest::residentKiB(ui);

  std::printf("\n%-28s %13s %13s %4s %9s %7s %8s\n", "", "first change", "whole change", "", "", "",
              "");
  std::printf("%-28s %6s %6s %6s %6s %4s %9s %7s %8s\n", "screen", "p50", "p99", "p50", "p99",
              "lost", "bytes/s", "ui CPU%", "sleeper%");
  for (const Screen& s : screens) printScreen(s);
  std::printf(
      "\nkey to picture, in ms: %d knob steps a screen; bound: the 60-ms poll (a step waits for "
      "the next poll)\n",
      kSteps);
  std::printf(
      "display bytes: bound a full frame at every poll, %d bytes per 60 ms = %.0f bytes/s\n",
      kFullFrameBytes, kFullFramePerSecond);
  std::printf(
      "CPU over %.0f s a screen, in %% of one core; sleeper: a process waking every 60 ms\n",
      std::chrono::duration<double>(kLoadPeriod).count());
  std::printf("memory (VmRSS): %ld KiB after the start, %ld KiB after %d steps\n", startKiB,
              afterKiB, 3 * kSteps);
  std::printf("load average at the end: %s\n", loadAverage().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qntest::insidePrivateNetwork())
    return qntest::runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(900)) == 0 ? 0 : 1;
  return run();
}
