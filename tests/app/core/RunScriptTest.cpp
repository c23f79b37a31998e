// The local run command as a new user meets it: scripts/run.sh on a fresh unit root in a
// private network, with this build's programs.
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <signal.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/picture/PicGray4.h"
#include "QNFTlib/picture/QNTpicprocShrink.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/UnitLayout.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;

const std::string kScript = std::string(QN_SOURCE_DIR) + "/scripts/run.sh";

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Until the file holds text, or the deadline passes.
::testing::AssertionResult waitForText(const std::string& path, const std::string& text,
                                       std::chrono::seconds deadline) {
  return qntest::waitUntil(
      path + " holding \"" + text + "\"",
      [&] { return contents(path).find(text) != std::string::npos; }, deadline, 50ms);
}

// Pixels of the panel's picture that the run kept right after the boot picture tool
// (var/log/panel.png, each panel pixel 3 x 3) that differ from the build's boot picture
// reduced to the panel in grey, outside the lower left corner that holds the version box.
// The kept picture, since ui draws its menu over the live panel soon after.
int bootPictureDifferences(const std::string& kept) {
  const std::string png = contents(std::string(QN_BINARY_DIR) + "/share/panelpic/boot.png");
  QNTpicture picture;
  if (picture.loadMemory(png.data(), static_cast<int>(png.size())) != 0) return -1;
  QNTpicprocShrink shrink(256, 64);
  PicGray4 grey;
  if (picture.transform(shrink) != 0 || picture.process(grey) != 0) return -1;
  QNTpicture panel;
  if (panel.loadFile(kept.c_str()) != 0 || panel.width() != 3 * 256) return -1;
  int wrong = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (x < 128 && y >= 40) continue;
      // The kept picture is grey: 0..15 spread over 0..255 (17 a step).
      const int level = static_cast<int>(*panel.pixelAt(3 * x, 3 * y) & 0xFF) / 17;
      wrong += level != static_cast<int>(*picture.pixelAt(x, y));
    }
  }
  return wrong;
}

// The main menu: the six buttons' frames lit, the focused Status button filled.
bool mainMenuShown() {
  const int corners[6][2] = {{50, 2}, {136, 2}, {186, 22}, {136, 42}, {50, 42}, {0, 22}};
  for (const auto& c : corners) {
    int lit = 0;
    for (int x = c[0]; x < c[0] + 70; ++x) lit += platform::SimPanel::pixel(x, c[1] + 9) != 0;
    if (lit < 10) return false;
  }
  int filled = 0;  // the focused button is light with dark text
  for (int x = 55; x < 115; ++x) filled += platform::SimPanel::pixel(x, 5) >= 8;
  return filled > 40;
}

class RunScript : public ::testing::Test {
 protected:
  void SetUp() override { setenv("QN_BUILD_DIR", QN_BINARY_DIR, 1); }
  void TearDown() override { unsetenv("QN_BUILD_DIR"); }

  std::string output() const { return contents(out_); }
  std::string log(const char* name) const {
    return contents(root_.real(std::string("/var/log/") + name));
  }

  qntest::UnitRoot root_;
  const std::string out_ = root_.real("/tmp/run.out");
};

// Each run builds through the same build directory, so the cases run one after the
// other in one test. First another unit holds the hub's port: the script says so with
// the hub's own last lines and fails instead of reporting a started hub. Then the unit
// is started, tried with the README's client and stopped with Ctrl-C, and the failed
// run's log is kept. Every wait ends well within the deadline of the namespaced rerun,
// so that the script and its programs are always stopped by this test.
TEST_F(RunScript, ReportsAHubThatCannotStartThenStartsAndStopsTheUnit) {
  // The script checks the build before it runs anything: on a loaded machine that alone
  // can take most of a minute.
  if (!qntest::insidePrivateNetwork()) {
    ASSERT_EQ(0, qntest::rerunInPrivateNetwork(240s));
    return;
  }
  ASSERT_TRUE(qntest::bringLoopbackUp());
  {
    // Closed on exec, so that neither the script nor its hub inherits the other unit's port.
    const int otherUnit = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(7999);
    ASSERT_EQ(0, bind(otherUnit, reinterpret_cast<sockaddr*>(&any), sizeof any));
    qntest::Program script("bash", {kScript}, out_);
    EXPECT_EQ(1, script.wait(90s)) << output();
    EXPECT_EQ(output().find("started: core"), std::string::npos) << output();
    EXPECT_NE(output().find("core did not start; the last lines of "), std::string::npos)
        << output();
    EXPECT_NE(output().find("Cannot listen at port 7999 - 'core' already running?"),
              std::string::npos)
        << output();
    close(otherUnit);
  }
  qntest::Program script("bash", {kScript}, out_);
  ASSERT_TRUE(waitForText(out_, "started: core (pid ", 90s)) << output();
  // The boot picture with the installed version was on the panel before the hub started.
  const size_t boot = output().find("boot picture: shown on the simulated panel, see " +
                                    root_.real("/var/log/panel.png"));
  EXPECT_LT(boot, output().find("started: core (pid ")) << output();
  EXPECT_EQ(bootPictureDifferences(root_.real("/var/log/panel.png")), 0);
  // The boot picture tool's control byte, unless ui has started and set its own.
  EXPECT_TRUE(platform::SimPanel::controlByte() == 172 ||
              std::ifstream(root_.real("/var/log/ui.out")).good());
  int pngStatus = -1;
  qntest::commandOutput({"pngcheck", "-q", root_.real("/var/log/panel.png")}, &pngStatus);
  EXPECT_EQ(pngStatus, 0);
  QNTpicture kept;  // the frame and the text of the version box, white
  ASSERT_EQ(kept.loadFile(root_.real("/var/log/panel.png").c_str()), 0);
  int white = 0;
  for (int y = 44; y < 62; ++y) {
    for (int x = 2; x < 128; ++x) white += (*kept.pixelAt(3 * x, 3 * y) & 0xFF) == 255;
  }
  EXPECT_GT(white, 100);
  EXPECT_NE(output().find("core link on UDP port 7999 of every interface"), std::string::npos)
      << output();
  ASSERT_TRUE(waitForText(out_, "started: storage (pid ", 20s)) << output();
  ASSERT_TRUE(waitForText(out_, "started: html (pid ", 20s)) << output();
  EXPECT_TRUE(waitForText(out_, "web interface: http://localhost:80/", 20s)) << output();
  for (const char* file : {"/dev/sda", "/dev/sda1", "/dev/sda2", "/dev/sda5", "/dev/sda6",
                           "/etc/mtab", "/flash/boot/grub.version", "/flash/boot/grub5.conf"}) {
    EXPECT_TRUE(std::ifstream(root_.real(file)).good()) << file;
  }
  EXPECT_NE(log("html.out").find("Executing primary bank from [/dev/sda5]"), std::string::npos)
      << log("html.out");
  ASSERT_TRUE(waitForText(out_, "started: telephony (pid ", 20s)) << output();
  // The front panel shows the main menu, its first button focused, and the run says how
  // to look at it and press its keys.
  EXPECT_LT(output().find("started: storage (pid "), output().find("started: ui (pid "));
  EXPECT_LT(output().find("started: ui (pid "), output().find("started: html (pid "));
  EXPECT_NE(output().find("simpanel oled panel.png"), std::string::npos) << output();
  EXPECT_EQ(platform::SimPanel::controlByte(), 255);
  EXPECT_TRUE(qntest::waitUntil(
      "the main menu on the panel", [] { return mainMenuShown(); }, 10s, 50ms));
  EXPECT_NE(log("core.out.1").find("Cannot listen at port 7999"), std::string::npos);
  // The unit's flash laid out on the fresh root, and every program running from its
  // installed copy in the software folder.
  for (const char* file : {"/dev/sda", "/dev/sda1", "/dev/sda2", "/dev/sda5", "/dev/sda6",
                           "/flash/boot/grub.conf", "/flash/dovuvez/version.txt"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(root_.real(file))) << file;
  }
  EXPECT_NE(contents(root_.real("/etc/mtab")).find("/dev/sda2 /flash/conf ext3 rw"),
            std::string::npos);
  for (const std::string name : {"core", "storage", "ui", "hardware", "telephony"}) {
    SCOPED_TRACE(name);
    const std::string installed = root_.real(std::string(qntest::kInstalledBin) + "/" + name);
    EXPECT_FALSE(std::filesystem::is_symlink(installed));
    EXPECT_EQ(contents(qntest::programPath(name)), contents(installed));
    const size_t at = output().find("started: " + name + " (pid ");
    ASSERT_NE(std::string::npos, at);
    const std::string pid = std::to_string(std::stol(output().substr(at + name.size() + 15)));
    std::error_code ec;
    EXPECT_EQ(installed, std::filesystem::read_symlink("/proc/" + pid + "/exe", ec).string());
    EXPECT_EQ(root_.real(qntest::kInstalledDir),
              std::filesystem::read_symlink("/proc/" + pid + "/cwd", ec).string());
  }
  int status = -1;
  const std::string stats = qntest::commandOutput(
      {"python3", std::string(QN_SOURCE_DIR) + "/scripts/hub-client.py"}, &status);
  EXPECT_EQ(0, status);
  EXPECT_NE(stats.find("attached to the hub at 127.0.0.1:7999"), std::string::npos) << stats;
  EXPECT_NE(stats.find("Shell"), std::string::npos) << stats;
  EXPECT_NE(stats.find(" messages\n"), std::string::npos) << stats;
  ASSERT_TRUE(script.signal(SIGINT));
  EXPECT_EQ(0, script.wait(20s)) << output();
  EXPECT_NE(output().find("stopped: core (exit status 0)"), std::string::npos) << output();
  EXPECT_NE(output().find("stopped: storage (exit status 0)"), std::string::npos) << output();
  EXPECT_NE(output().find("stopped: html (exit status 0)"), std::string::npos) << output();
  EXPECT_NE(output().find("stopped: telephony (exit status 0)"), std::string::npos) << output();
  EXPECT_NE(output().find("stopped: ui (exit status 0)"), std::string::npos) << output();
  EXPECT_NE(log("ui.out").find("Exiting."), std::string::npos) << log("ui.out");
  EXPECT_EQ(platform::SimPanel::controlByte(), 253);
  const std::string core = log("core.out");
  EXPECT_NE(core.find("Server received shutdown request from signal SIGTERM"), std::string::npos)
      << core;
  EXPECT_NE(core.find("Exiting."), std::string::npos) << core;
}

}  // namespace

// The run command as a terminal starts it, with job control: in a process group of its
// own, which the terminal's Ctrl-C signals as a whole. QN_RUN_BUILT: the build is there.
class RunScriptJob : public RunScript {
 protected:
  void SetUp() override {
    RunScript::SetUp();
    setenv("QN_RUN_BUILT", "1", 1);
  }
  void TearDown() override {
    unsetenv("QN_RUN_BUILT");
    RunScript::TearDown();
  }

  // setsid execs the script in the same process, a group leader.
  void start() {
    job_ = std::make_unique<qntest::Program>("setsid", std::vector<std::string>{"bash", kScript},
                                             out_);
    ASSERT_TRUE(waitForText(out_, "Press Ctrl-C to stop the unit.", 90s)) << output();
  }
  // The exit status of each program as the run command reported it, -1 when it did not.
  int stoppedStatus(const std::string& program) const {
    const std::string head = "stopped: " + program + " (exit status ";
    const size_t at = output().find(head);
    return at == std::string::npos ? -1 : std::stoi(output().substr(at + head.size()));
  }
  // The shared-memory segments of the test's IPC namespace.
  static int segments() {
    std::istringstream lines(qntest::commandOutput({"ipcs", "-m"}));
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.rfind("0x", 0) == 0;
    return count;
  }

  std::unique_ptr<qntest::Program> job_;
};

// Ctrl-C in the terminal: the whole group gets SIGINT, but only the run command is in it.
// It stops the unit through the hub; every program ends by itself with status 0, within
// 4 s, and leaves no shared memory behind. Then the same with the signal reaching every
// program as well (each in its own group, as if the terminal's Ctrl-C had reached them):
// each takes it as a request to end.
TEST_F(RunScriptJob, CtrlCStopsEveryProgramCleanly) {
  if (!qntest::insidePrivateNetwork()) {
    ASSERT_EQ(0, qntest::rerunInPrivateNetwork(240s));
    return;
  }
  ASSERT_TRUE(qntest::bringLoopbackUp());
  const std::vector<std::string> programs = {"logger", "tracestore", "core",     "storage",
                                             "ui",     "html",       "hardware", "telephony"};
  for (const bool everyGroup : {false, true}) {
    SCOPED_TRACE(everyGroup ? "SIGINT to every program's group" : "SIGINT to the run's group");
    start();
    EXPECT_GT(segments(), 0);
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(0, kill(-job_->pid(), SIGINT));
    if (everyGroup) {
      for (const std::string& program : programs) {
        const size_t at = output().find("started: " + program + " (pid ");
        ASSERT_NE(at, std::string::npos) << program;
        const pid_t pid = std::stoi(output().substr(at + program.size() + 15));
        EXPECT_EQ(0, kill(-pid, SIGINT)) << program;
      }
    }
    EXPECT_EQ(0, job_->wait(20s)) << output();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 4s) << output();
    for (const std::string& program : programs) EXPECT_EQ(0, stoppedStatus(program)) << program;
    for (const std::string& program : programs) {
      if (program == "logger" || program == "tracestore") continue;
      EXPECT_NE(log((program + ".out").c_str()).find("Exiting."), std::string::npos) << program;
    }
    EXPECT_EQ(0, segments()) << qntest::commandOutput({"ipcs", "-m"});
    // The hub heard the run command's request, not the terminal's.
    if (!everyGroup) {
      EXPECT_NE(log("core.out").find("Server received shutdown request from signal SIGTERM"),
                std::string::npos);
    }
  }
}
