// A unit's first start as an operator meets it: the run command on a fresh root puts the
// boot picture with the installed version on the panel, then ui shows the main menu.
// "Setup" opens the setup wizard, which is answered on the panel's keys and knob alone:
// the LAN port with fixed addresses and a device name typed with the keypad's multi-tap,
// then applied. After every program was stopped as Ctrl-C stops them and started again
// on the same root, the LAN page shows the addresses, the main menu the name and "Setup"
// opens the setup menu. The values are checked where storage keeps them and in what the
// network configurator's stand-in received. Every screen passed is kept as a PNG.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PanelScenario.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "app/panelpic/tool/PanelPicture.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace qntest::panel {
namespace {

// Key codes of the panel.
constexpr int kKnobPress = 14;

// The new settings: the LAN port's address, mask and gateway, digit by digit as the
// address entry takes them (its padded form, 010.001.002.003), and the device name as the
// keys type it: the key and how often it is pressed for each character (multi-tap: key 3
// twice is D, key 2 twice A, three times B, key 11 once the dot, key 2 once the 2). A
// device name holds letters, digits, dots, dashes and underscores only.
const std::vector<int> kAddressDigits = {0, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3};
const std::vector<int> kMaskDigits = {2, 5, 5, 2, 5, 5, 0, 0, 0, 0, 0, 0};
const std::vector<int> kGatewayDigits = {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
constexpr const char* kAddress = "10.1.2.3";
constexpr const char* kMask = "255.255.0.0";
constexpr const char* kGateway = "10.1.0.1";
constexpr const char* kName = "DAB.2";
const std::vector<std::pair<int, int>> kNameTaps = {{3, 2}, {2, 2}, {2, 3}, {11, 1}, {2, 1}};

std::string le32s(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// One item of a variable message: the variable, its type letter, its value.
std::string item(uint32_t id, char type, const std::string& value) {
  return le32s(id) + le32s(static_cast<uint8_t>(type)) + value;
}

uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

// The screens of one run with the panel's pictures: each wait for a screen ends in its
// picture; moved() tells whether the panel changed since the last look.
class Screens {
 public:
  explicit Screens(PanelUnit& u) : u_(u) { look(); }

  void look() { last_ = pixels(); }
  bool moved() const { return pixels() != last_; }
  // Waits until check holds on a panel that stands still (the same over two looks), then
  // keeps it as the screen's picture.
  bool keep(const std::string& screen, const std::function<bool()>& check,
            std::chrono::milliseconds deadline = 20s) {
    const bool shown = waitUntil(
        screen, [&] { return check() && !moved() ? true : (look(), false); }, deadline, 100ms);
    if (shown) u_.panel.keepScreen(screen);
    look();
    return shown;
  }
  // The knob turned steps single steps, each waiting for the panel to move, then pressed
  // (unless press is false).
  bool turnAndPress(int steps, bool press = true) {
    for (int i = 0; i < steps; ++i) {
      look();
      u_.panel.turnMain(1);
      if (!waitUntil(
              "the focus to move", [&] { return moved(); }, 20s))
        return false;
    }
    look();
    if (press) u_.panel.click(kKnobPress);
    return true;
  }
  // One address typed into the focused address entry: a press opens it, the twelve
  // digits overwrite it, a press commits it.
  void typeAddress(const std::vector<int>& digits) {
    u_.panel.click(kKnobPress);
    for (int d : digits) u_.panel.click(d);
    u_.panel.click(kKnobPress);
  }

 private:
  static std::vector<int> pixels() {
    std::vector<int> p;
    p.reserve(256 * 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 256; ++x) p.push_back(uitest::litPixels(x, y, 1, 1, 1) ? 1 : 0);
    return p;
  }

  PanelUnit& u_;
  std::vector<int> last_;
};

// Pixels of the picture the run command kept right after the boot picture tool (each
// panel pixel 3 x 3, grey 0..15 spread over 0..255) that differ from the build's boot
// picture composed by the tool's own code with that version file; -1 when either could
// not be made. Paths in the unit root.
int bootPictureDifferences(const char* keptPng, const char* versionFile) {
  GRCdisplay expected(GRCpoint(256, 64));
  GRCfont font;
  font.setData(kGrcFontBoot13p);
  PanelPicture tool;
  // The build's boot picture as the run command installs it.
  if (!tool.pictureJob("/flash/dovuvez/bootpic.png", versionFile, expected, font, true).empty())
    return -1;
  QNTpicture kept;
  if (kept.loadFile(keptPng) != 0 || kept.width() != 3 * 256) return -1;
  int wrong = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int level = static_cast<int>(*kept.pixelAt(3 * x, 3 * y) & 0xFF) / 17;
      wrong += level != static_cast<int>(expected.getPixel(GRCpoint(x, y)) & 0x0F);
    }
  }
  return wrong;
}

TEST(FirstStart, BootPictureWizardOnTheLanPathAndTheSettingsAfterARestart) {
  QN_IN_PRIVATE_NETWORK();
  PanelUnit u("unit");
  ASSERT_TRUE(u.start()) << u.report();
  Screens screens(u);

  // The boot picture came first, with the installed version in its box: the picture
  // the run command kept of the panel before ui drew over it.
  const std::string kept = u.unit.root().real("/var/log/panel.png");
  const std::string out = u.unit.output();
  EXPECT_LT(out.find("boot picture: shown on the simulated panel, see " + kept),
            out.find("started: logger (pid "))
      << u.report();
  const std::string version = u.unit.root().readFile("/flash/dovuvez/version.txt");
  EXPECT_EQ(version.rfind("SoftwareUpdateArchive V1\nOrvane\n", 0), 0u) << version;
  EXPECT_EQ(bootPictureDifferences("/var/log/panel.png", "/flash/dovuvez/version.txt"), 0)
      << u.report();
  // Not the picture of another version.
  u.unit.root().writeFile("/tmp/other-version.txt",
                          "SoftwareUpdateArchive V1\nOrvane\n0.0.0\n2000-01-01\npartition\n");
  EXPECT_GT(bootPictureDifferences("/var/log/panel.png", "/tmp/other-version.txt"), 0);
  // Kept beside the other screens, where keepScreen() would have named it.
  std::error_code ec;
  std::filesystem::copy_file(kept, std::filesystem::path(u.panel.keepScreen("boot-picture")),
                             std::filesystem::copy_options::overwrite_existing, ec);

  // The main menu, without a name until one is set.
  ASSERT_TRUE(screens.keep("main-menu", uitest::mainMenuShown)) << u.report();
  EXPECT_FALSE(textShown(kName, "F9x5p")) << u.report();
  ASSERT_TRUE(uitest::turnUntil(u.panel, uitest::kSetup)) << u.report();
  ASSERT_TRUE(screens.keep("main-menu-setup", [] {
    return uitest::focusedMenuButton() == uitest::kSetup;
  })) << u.report();

  // A fresh unit: Setup opens the wizard.
  u.panel.click(kKnobPress);
  ASSERT_TRUE(screens.keep("wizard-welcome", uitest::wizardWelcomeShown)) << u.report();
  // A text of the step: a label (letter spacing 1) or a button's caption (2).
  const auto question = [](const char* words, int spacing = 1) {
    return [words, spacing] { return textShown(words, "F9x5p", spacing); };
  };
  const auto button = [&question](const char* caption) { return question(caption, 2); };
  ASSERT_TRUE(screens.turnAndPress(0));  // "Continue..."
  ASSERT_TRUE(screens.keep("wizard-interface", button("Wired WAN connector"))) << u.report();
  ASSERT_TRUE(screens.turnAndPress(3));  // "Wired LAN/Tessline connector", the fourth
  ASSERT_TRUE(screens.keep("wizard-audio", button("Analog XLR connectors"))) << u.report();
  ASSERT_TRUE(screens.turnAndPress(0));  // "Analog XLR connectors"
  ASSERT_TRUE(screens.keep("wizard-lan-dhcp", button("No - I will provide IP numbers")))
      << u.report();
  ASSERT_TRUE(screens.turnAndPress(1));  // "No - I will provide IP numbers"
  ASSERT_TRUE(screens.keep("wizard-lan-addresses", question("LAN IPaddress"))) << u.report();

  // The address, then the mask one row down, then the gateway on the next page.
  screens.typeAddress(kAddressDigits);
  ASSERT_TRUE(screens.keep("wizard-lan-address-typed", [] { return textShown(kAddress); }))
      << u.report();
  ASSERT_TRUE(screens.turnAndPress(1, false));
  screens.typeAddress(kMaskDigits);
  ASSERT_TRUE(screens.keep("wizard-lan-mask-typed", [] { return textShown(kMask); })) << u.report();
  ASSERT_TRUE(screens.turnAndPress(1, false));
  ASSERT_TRUE(screens.keep("wizard-lan-gateway", question("LAN Gateway IP"))) << u.report();
  screens.typeAddress(kGatewayDigits);
  ASSERT_TRUE(screens.keep("wizard-lan-gateway-typed", [] { return textShown(kGateway); }))
      << u.report();
  ASSERT_TRUE(screens.turnAndPress(2));  // the DNS row, then "Continue..."
  ASSERT_TRUE(screens.keep("wizard-device-name", button("Apply settings & exit wizard!")))
      << u.report();

  // The name: the entry opened, the name it shows taken back character by character
  // (the knob back), the new one typed; the knob forward takes each character at once,
  // before the multi-tap time-out would.
  u.panel.click(kKnobPress);
  for (int i = 0; i < 20; ++i) u.panel.turnMain(-1);
  for (const auto& [key, taps] : kNameTaps) {
    for (int t = 0; t < taps; ++t) u.panel.click(key);
    u.panel.turnMain(1);
  }
  u.panel.click(kKnobPress);
  ASSERT_TRUE(screens.keep("wizard-device-name-typed", [] { return textShown(kName); }))
      << u.report();
  ASSERT_TRUE(screens.turnAndPress(1));  // "Apply settings & exit wizard!"
  ASSERT_TRUE(screens.keep("wizard-end", button("OK"))) << u.report();
  EXPECT_TRUE(waitUntil(
      "the wizard's log line",
      [&] {
        return u.unit.root()
                   .readFile("/var/log/ui.out")
                   .find("Wizard applies data, eth restart mask = 1") != std::string::npos;
      },
      15s))
      << u.report();

  // The network configurator got the answers in one variable message (the LAN port's
  // DHCP off and its addresses, the DNS server as it was, the analog input, the name and
  // the LAN port as streaming interface), then was asked to restart the LAN port
  // (interface 0), once.
  StandIn* netkeeper = u.unit.netkeeper();
  ASSERT_NE(netkeeper, nullptr);
  const std::string answers =
      item(QNNsysvar::ETH0DHCP, 'l', le32s(0)) + item(QNNsysvar::ETH0IP, 'u', le32s(0x0A010203)) +
      item(QNNsysvar::ETH0MASK, 'u', le32s(0xFFFF0000)) +
      item(QNNsysvar::ETH0GATEW, 'u', le32s(0x0A010001)) +
      item(QNNsysvar::ETH0DNS, 'u', le32s(0xC0A80001)) + item(QNNsysvar::INSRC, 'l', le32s(0)) +
      item(QNNsysvar::DEVNAME, 's', std::string(kName) + '\0') +
      item(QNNsysvar::STREAMIFC, 'l', le32s(0));
  const std::string rx = "\"rx\"";
  const std::string variables = std::to_string(ipd_core_sysvarUpdate);
  const std::string restart = std::to_string(ipd_net_reconfigure);
  EXPECT_TRUE(netkeeper->waitFor({{"dir", rx}, {"code", restart}, {"hex", "\"00000000\""}}, 1, 15s))
      << u.report();
  EXPECT_EQ(netkeeper->find({{"dir", rx}, {"code", restart}}).size(), 1u);
  const std::vector<std::string> record = netkeeper->lines();
  const auto at = [&](const std::string& code, const std::string& hex) {
    for (size_t i = 0; i < record.size(); ++i)
      if (recordField(record[i], "dir") == rx && recordField(record[i], "code") == code &&
          (hex.empty() || recordField(record[i], "hex") == "\"" + hex + "\""))
        return static_cast<int>(i);
    return -1;
  };
  EXPECT_GE(at(variables, toHex(answers)), 0) << toHex(answers);
  EXPECT_LT(at(variables, toHex(answers)), at(restart, "")) << toHex(answers);

  // "OK" leaves the wizard for the main menu, which shows the new name at once.
  ASSERT_TRUE(screens.turnAndPress(0));
  ASSERT_TRUE(screens.keep("main-menu-named", [] {
    return uitest::mainMenuShown() && textShown(kName, "F9x5p");
  })) << u.report();

  // Every program stopped as Ctrl-C stops them, and started again on the same root.
  ASSERT_TRUE(u.restart()) << u.report();
  for (const std::string& program : RunUnit::programs())
    EXPECT_GT(u.unit.pidOf(program), 0) << program;
  EXPECT_NE(u.unit.root().readFile("/tmp/run.out.1").find("stopped: storage (exit status 0)"),
            std::string::npos)
      << u.unit.root().readFile("/tmp/run.out.1");

  // What storage keeps: the record with the name, the streaming interface (the LAN
  // port), the wizard done and the analog input; the network file with the LAN port's
  // fixed addresses.
  const std::string config = u.unit.root().readFile("/flash/conf/dovuvez.conf");
  ASSERT_EQ(config.size(), 920u) << u.report();
  EXPECT_EQ(le32(config, 0), 37u);
  EXPECT_EQ(std::string(config.c_str() + 37), kName);  // the device name
  EXPECT_EQ(config[37 + 30], '\0');
  EXPECT_EQ(static_cast<int>(config[279]), 0);  // streaming interface
  EXPECT_EQ(le32(config, 407) & 0xFFFF, 1u);    // setup wizard state
  EXPECT_EQ(static_cast<int>(config[414]), 0);  // audio input source
  EXPECT_EQ(le32(config, 564), 0xC0A80001u);    // DNS server
  const std::string interfaces = u.unit.root().readFile("/flash/conf/interfaces");
  const std::string eth0 = interfaces.substr(interfaces.find("iface eth0 "));
  EXPECT_EQ(eth0.rfind(std::string("iface eth0 inet static\n  address ") + kAddress +
                           "\n  netmask " + kMask + "\n  gateway " + kGateway + "\n",
                       0),
            0u)
      << interfaces;

  // The main menu shows the name; Setup now opens the setup menu.
  Screens again(u);
  ASSERT_TRUE(again.keep("restarted-main-menu", [] {
    return uitest::mainMenuShown() && textShown(kName, "F9x5p");
  })) << u.report();
  ASSERT_TRUE(uitest::turnUntil(u.panel, uitest::kSetup)) << u.report();
  again.look();
  u.panel.click(kKnobPress);
  ASSERT_TRUE(again.keep("restarted-setup-menu", uitest::setupMenuShown)) << u.report();
  EXPECT_FALSE(uitest::wizardWelcomeShown());

  // Setup menu: the streaming-interface row, then "Network"; the network page: "WAN
  // Interface", then "LAN Interface"; the LAN page shows the addresses, DHCP off.
  ASSERT_TRUE(again.turnAndPress(1));
  ASSERT_TRUE(again.keep("restarted-network", button("LAN Interface"))) << u.report();
  ASSERT_TRUE(again.turnAndPress(1));
  ASSERT_TRUE(again.keep("restarted-lan-page", [] {
    return textShown("LAN IP Address", "F9x5p") && textShown(kAddress) && textShown(kMask) &&
           textShown(kGateway);
  })) << u.report();
  EXPECT_TRUE(textShown("Off", "F9x5p")) << u.report();

  // No program reported an error of its own memory or arithmetic, in the first run (its
  // whole life, up to its end at the restart) or in this one so far.
  for (const std::string& program : RunUnit::programs()) {
    for (const std::string& log :
         {"/var/log/" + program + ".out.1", "/var/log/" + program + ".out"}) {
      const std::string text = u.unit.root().readFile(log);
      for (const char* report :
           {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(text.find(report), std::string::npos) << log << ":\n" << text;
    }
  }
}

}  // namespace
}  // namespace qntest::panel

namespace qntest::panel {
namespace {

// The scenario runs alone by its label (`ctest -L panel`) with the suite's time-out: the
// test command lists it so, with both labels of the panel scenarios; a test of a target
// without labels (the run command's, when it is built) has none and the same time-out.
TEST(FirstStart, RunsAloneByThePanelLabel) {
  const auto listed = [](const std::vector<std::string>& selection) {
    std::vector<std::string> argv = {"ctest", "--test-dir", QN_BINARY_DIR, "--show-only=json-v1"};
    argv.insert(argv.end(), selection.begin(), selection.end());
    int status = -1;
    const std::string json = commandOutput(argv, &status, {}, false);
    EXPECT_EQ(status, 0) << json;
    const std::string script =
        "import json, sys\n"
        "for t in json.load(sys.stdin)['tests']:\n"
        "    p = {q['name']: q['value'] for q in t.get('properties', [])}\n"
        "    print(t['name'], sorted(p.get('LABELS', [])), p.get('TIMEOUT'))\n";
    return commandOutput({"python3", "-c", script}, &status, json);
  };
  EXPECT_EQ(listed({"-L", "panel", "-R", "^FirstStart\\.BootPicture"}),
            "FirstStart.BootPictureWizardOnTheLanPathAndTheSettingsAfterARestart "
            "['panel', 'scenarios'] 300.0\n");
  const std::string unlabelled = listed({"-R", "^RunScript\\.ReportsAHub"});
  if (unlabelled.find("NOT_BUILT") == std::string::npos && !unlabelled.empty()) {
    EXPECT_EQ(unlabelled,
              "RunScript.ReportsAHubThatCannotStartThenStartsAndStopsTheUnit [] 300.0\n");
  }
}

}  // namespace
}  // namespace qntest::panel
