// The front panel walked on a unit the run command started, then the same walk under
// `strace -f`: none of the calls that could change the machine, no console opened but the
// unit root's, no sound card, no beeper ioctl (scripts/check-syscalls.py --devices), and
// no file written outside the unit roots and the build tree, no signal to a process
// outside the run (tests/scenarios/tools/check_tools_trace.py).
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelScenario.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace qntest::panel {
namespace {

using uitest::litPixels;

// Turns the main knob one step at a time, each until the picture changed.
bool steps(PanelUnit& u, int n) {
  for (int i = 0; i < (n > 0 ? n : -n); ++i) {
    const std::vector<int> before = uitest::panelPicture();
    u.panel.turnMain(n > 0 ? 1 : -1);
    if (!waitUntil(
            "the picture to change", [&] { return uitest::panelPicture() != before; }, 15s))
      return false;
  }
  return true;
}

// Presses a key and waits until the panel shows the screen (kept as its picture).
bool after(PanelUnit& u, int key, const std::string& screen, const std::function<bool()>& shown) {
  u.panel.click(key);
  return u.shows(screen, shown);
}

bool systemPage() { return !uitest::setupMenuShown() && litPixels(0, 48, 240, 16) > 50; }
bool networkPage() { return !uitest::setupMenuShown() && litPixels(0, 0, 240, 48) > 400; }

// The main menu, the status window, the phonebook, the wizard (its first opening marks
// the setup as done), the setup menu, the system page's autoanswer changed with the
// knob, and a wired interface's "Activate Settings!" with the restart notice.
TEST(PanelSafety, AWalkThroughMenusASettingTheWizardAndAnInterfaceRestart) {
  QN_IN_PRIVATE_NETWORK();
  PanelUnit u("safety");
  ASSERT_TRUE(u.start()) << u.report();
  ASSERT_TRUE(u.shows("main-menu", [] { return uitest::focusedMenuButton() == uitest::kStatus; }))
      << u.report();
  ASSERT_TRUE(after(u, 14, "status", uitest::statusOverviewShown)) << u.report();
  ASSERT_TRUE(steps(u, 1)) << u.report();
  u.panel.keepScreen("status-next-page");
  ASSERT_TRUE(after(u, 15, "main-menu-again", uitest::mainMenuShown)) << u.report();
  ASSERT_TRUE(after(u, 16, "phonebook", uitest::phonebookShown)) << u.report();
  ASSERT_TRUE(after(u, 15, "main-menu-after-phonebook", uitest::mainMenuShown)) << u.report();

  ASSERT_TRUE(uitest::turnUntil(u.panel, uitest::kSetup)) << u.report();
  ASSERT_TRUE(after(u, 14, "wizard", uitest::wizardWelcomeShown)) << u.report();
  ASSERT_TRUE(after(u, 15, "main-menu-after-wizard", uitest::mainMenuShown)) << u.report();
  ASSERT_TRUE(after(u, 14, "setup-menu", uitest::setupMenuShown)) << u.report();

  ASSERT_TRUE(steps(u, 3)) << u.report();  // Network, ..., System
  ASSERT_TRUE(after(u, 14, "system-page", systemPage)) << u.report();
  // The first row's autoanswer: opened, one choice back (On is the last), committed.
  const std::vector<int> before = uitest::panelPicture();
  u.panel.click(14);
  ASSERT_TRUE(steps(u, -1)) << u.report();
  ASSERT_TRUE(after(u, 14, "system-page-autoanswer-changed", [&] {
    return systemPage() && uitest::panelPicture() != before;
  })) << u.report();

  ASSERT_TRUE(after(u, 15, "setup-menu-again", uitest::setupMenuShown)) << u.report();
  ASSERT_TRUE(steps(u, -2)) << u.report();  // System to Network
  ASSERT_TRUE(after(u, 14, "network-page", networkPage)) << u.report();
  const std::vector<int> network = uitest::panelPicture();
  ASSERT_TRUE(after(u, 14, "wan-page-0", [&] { return uitest::panelPicture() != network; }))
      << u.report();
  ASSERT_TRUE(steps(u, 5)) << u.report();  // four rows on to the second page's button
  u.panel.keepScreen("wan-page-1");
  ASSERT_TRUE(after(u, 14, "restart-notice", uitest::popupShown)) << u.report();
  ASSERT_TRUE(after(u, 15, "network-page-again", networkPage)) << u.report();
}

TEST(PanelSafety, TheWalkMakesNoCallThatCouldChangeTheMachineNorReachesItsDevices) {
  if (tracedItself()) GTEST_SKIP() << "the suite's own tracer checks every test";
  UnitRoot scratch;
  const std::string log = scratch.real("/tmp/strace.log");
  const std::string calls = safetyTraceCalls(true);
  // With a seccomp filter the traced programs stop only at the calls it records.
  const pid_t pid = spawnSelfUnderStrace({"-f", "-qq", "--seccomp-bpf", "--pidns-translation", "-e",
                                          "trace=" + calls, "-e", "signal=none", "-o", log},
                                         {"--gtest_filter=PanelSafety.AWalk*"},
                                         scratch.real("/tmp/walk.out").c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(0, waitChild(pid, std::chrono::seconds(280)))
      << scratch.readFile("/tmp/walk.out").substr(0, 20000);
  // The trace followed the programs into the unit's namespace, and saw ui open the unit
  // root's console for its key clicks.
  EXPECT_GT(std::atoi(commandOutput({"grep", "-c", "setns(", log}).c_str()), 0);
  EXPECT_GT(
      std::atoi(commandOutput({"grep", "-c", "/orvane-test-[^\"]*/dev/console\"", log}).c_str()),
      0);
  int status = -1;
  const std::string machine = checkTrace("scripts/check-syscalls.py", {"--devices", log}, &status);
  EXPECT_EQ(0, status) << machine;
  const std::string outside =
      checkTrace("tests/scenarios/tools/check_tools_trace.py", {log, QN_BINARY_DIR}, &status);
  EXPECT_EQ(0, status) << outside;
}

// The device check itself, on a small trace: the machine's console, a virtual terminal, a
// sound card and a beeper ioctl are findings, even failed; the unit root's console, the
// controlling terminal and a pseudo terminal are not, nor any of them without --devices.
TEST(PanelSafety, TheDeviceCheckFindsTheMachinesConsolesAndSoundCards) {
  UnitRoot scratch;
  const std::string log = scratch.real("/tmp/trace.log");
  scratch.writeFile(
      "/tmp/trace.log",
      "100 openat(AT_FDCWD, \"/tmp/orvane-test-x/dev/console\", O_WRONLY) = 3\n"
      "100 openat(AT_FDCWD, \"/dev/tty\", O_RDWR) = -1 ENXIO (No such device or address)\n"
      "100 openat(AT_FDCWD, \"/dev/pts/3\", O_RDWR) = 4\n"
      "100 ioctl(3, TCGETS, 0x7ffd) = -1 ENOTTY\n"
      "101 openat(AT_FDCWD, \"/dev/console\", O_WRONLY) = -1 EACCES (Permission denied)\n"
      "101 open(\"/dev/tty2\", O_RDWR) = 5\n"
      "101 openat(AT_FDCWD, \"/dev/snd/controlC0\", O_RDWR|O_CLOEXEC) = 6\n"
      "101 ioctl(5, KIOCSOUND, 0x4a9) = 0\n");
  const std::string script = "scripts/check-syscalls.py";
  int status = -1;
  const std::string findings = checkTrace(script, {"--devices", log}, &status);
  EXPECT_EQ(status, 1) << findings;
  for (const char* found : {"\"/dev/console\"", "/dev/tty2", "/dev/snd/controlC0", "KIOCSOUND"})
    EXPECT_NE(findings.find(found), std::string::npos) << found << "\n" << findings;
  for (const char* passed : {"orvane-test-x", "\"/dev/tty\"", "/dev/pts/3", "TCGETS"})
    EXPECT_EQ(findings.find(passed), std::string::npos) << passed << "\n" << findings;
  EXPECT_EQ(checkTrace(script, {log}, &status), "");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace qntest::panel
