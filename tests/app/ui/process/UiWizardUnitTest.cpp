// The setup wizard against the built core, storage and ui on a fresh unit: Setup opens
// the wizard, the LAN path with fixed addresses is answered on the panel, and applying
// reaches the network configurator (a test client of its type), storage (whose
// registration goes to a test client of telephony's type), the record and the network
// file, which hold the values after a restart of core and storage. Every screen reached
// is kept as a PNG of the panel.
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "UiUnit.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "support/Capture.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace uitest {
namespace {

std::string u32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

// The next message of that code a client receives, "" when none within the deadline.
std::string nextOf(QNTudpClient& client, uint32_t code, int timeoutMs = 10000) {
  for (std::string m = qntest::nextMessage(client, timeoutMs); !m.empty();
       m = qntest::nextMessage(client, timeoutMs))
    if (qntest::readU32(m) == code) return m;
  return {};
}

// The value of one item of a message 15 (after its code); -1 when absent.
int64_t itemValue(const std::string& msg, uint32_t id) {
  size_t at = 4;
  while (at + 8 <= msg.size()) {
    const uint32_t item = qntest::readU32(msg, at);
    const uint32_t letter = qntest::readU32(msg, at + 4);
    at += 8;
    if (letter == 's') {
      const size_t end = msg.find('\0', at);
      if (end == std::string::npos) return -1;
      at = end + 1;
    } else if (letter == 'b') {
      at += 4 + qntest::readU32(msg, at);
    } else {
      if (item == id) return qntest::readU32(msg, at);
      at += 4;
    }
  }
  return -1;
}

// The core's answer to message 17, as ui receives it.
std::string allVariables(QNTudpClient& client) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putU32(ipd_core_sysvarRequestAll);
  EXPECT_EQ(0, msg.send(QNNclientType::kCore));
  return nextOf(client, ipd_core_sysvarUpdate);
}

class Screens {
 public:
  explicit Screens(UiUnit& u) : u_(u) {}
  // Waits for a picture other than the last one looked at (unless moved is false), then
  // keeps it once it stands still.
  void keep(const std::string& name, bool moved = true) {
    ASSERT_TRUE(u_.until(
        name, [&] { return litPixels(0, 0, 256, 64) > 0 && (!moved || changed()); }, 10s))
        << name;
    // A still picture: the same over two looks.
    ASSERT_TRUE(u_.until(
        name + " still", [this] { return !changed() || (snap(), false); }, 10s));
    EXPECT_FALSE(u_.panel->keepScreen("wizard-unit-" + name).empty()) << name;
  }
  // Knob turns, then a press, each turn waiting for the picture to move on; -1 turns
  // once and presses nothing.
  void answer(int turns) {
    snap();
    for (int i = 0; i < (turns < 0 ? 1 : turns); ++i) {
      u_.panel->turnMain(1);
      ASSERT_TRUE(u_.until(
          "the focus to move", [this] { return changed(); }, 10s));
      snap();
    }
    if (turns >= 0) u_.panel->click(14);
  }
  void snap() { last_ = pixels(); }

 private:
  static std::vector<int> pixels() {
    std::vector<int> p;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 256; ++x) p.push_back(litPixels(x, y, 1, 1));
    return p;
  }
  bool changed() const { return pixels() != last_; }

  UiUnit& u_;
  std::vector<int> last_;
};

TEST(UiWizardUnit, TheLanPathWithFixedAddressesIsStoredAndRestarted) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(u.firstPoll());
  auto netkeeper = u.unit.attach(QNNclientType::kNetkeeper);
  auto telephony = u.unit.attach(QNNclientType::kTelephony);
  auto shell = u.unit.attach(QNNclientType::kShell);
  ASSERT_TRUE(netkeeper && telephony && shell);
  // A fresh record: setup was never done.
  EXPECT_EQ(itemValue(allVariables(*shell), QNNsysvar::kWizardState), 0);

  Screens screens(u);
  ASSERT_TRUE(turnUntil(*u.panel, kSetup));
  screens.snap();
  u.panel->click(14);
  ASSERT_TRUE(u.until("the wizard", wizardWelcomeShown, 10s));
  screens.keep("welcome");
  // Taking the focus marked setup as done.
  EXPECT_TRUE(qntest::waitUntil(
      "variable 79 = 1",
      [&] { return itemValue(allVariables(*shell), QNNsysvar::kWizardState) == 1; }, 10s));

  screens.answer(0);  // "Continue..."
  screens.keep("interface");
  screens.answer(3);  // "Wired LAN/Tessline connector"
  screens.keep("audio");
  screens.answer(0);  // "Analog XLR connectors"
  screens.keep("lan-dhcp");
  screens.answer(1);  // "No - I will provide IP numbers"
  screens.keep("lan-addresses");
  // The address and the mask, digit by digit in the padded form (010.001.002.003).
  const std::vector<int> address = {0, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3};
  const std::vector<int> netmask = {2, 5, 5, 2, 5, 5, 0, 0, 0, 0, 0, 0};
  for (const std::vector<int>* digits : {&address, &netmask}) {
    if (digits == &netmask) screens.answer(-1);
    u.panel->click(14);
    for (int d : *digits) u.panel->click(d);
    u.panel->click(14);
  }
  // The keys go in one a poll: the last digits may be on the panel already.
  screens.snap();
  screens.keep("lan-addresses-typed", false);
  screens.answer(3);  // "Continue..." after the gateway and DNS rows
  screens.keep("device-name");
  screens.answer(1);  // "Apply settings & exit wizard!"
  screens.keep("end");

  // The configurator restarts the LAN port; storage registers through telephony.
  EXPECT_EQ(nextOf(*netkeeper, ipd_net_reconfigure), u32(ipd_net_reconfigure) + u32(0));
  EXPECT_FALSE(nextOf(*telephony, ipd_tel_register).empty());
  EXPECT_TRUE(qntest::waitUntil(
      "storage's registration",
      [&] {
        return u.unit.root().readFile("/var/log/storage.out").find("Registering dev(") !=
               std::string::npos;
      },
      10s));
  EXPECT_TRUE(u.outputHas("Wizard applies data, eth restart mask = 1", 10s)) << u.output();

  // Storage writes the record and the network file 10 to 13 s after the change.
  EXPECT_TRUE(qntest::waitUntil(
      "the network file",
      [&] {
        const std::string file = u.unit.root().readFile("/flash/conf/interfaces");
        return file.find("address 10.1.2.3") != std::string::npos &&
               file.find("netmask 255.255.0.0") != std::string::npos &&
               file.find("iface eth0 inet static") != std::string::npos;
      },
      25s))
      << u.unit.root().readFile("/flash/conf/interfaces");

  // A restart of core and storage keeps the values.
  shell.reset();
  netkeeper.reset();
  telephony.reset();
  u.storage->signal(SIGKILL);
  u.storage->wait(5s);
  u.unit.restartCore();
  u.storage = std::make_unique<qntest::Program>(qntest::programPath("storage"),
                                                std::vector<std::string>{"-log", "conso"},
                                                u.unit.root().real("/var/log/storage2.out"));
  ASSERT_TRUE(u.unit.log().waitFor("Initial set of system variables received from 'storage'", 20s));
  shell = u.unit.attach(QNNclientType::kShell);
  const std::string set = allVariables(*shell);
  EXPECT_EQ(itemValue(set, QNNsysvar::ETH0IP), 0x0A010203);
  EXPECT_EQ(itemValue(set, QNNsysvar::ETH0MASK), 0xFFFF0000);
  EXPECT_EQ(itemValue(set, QNNsysvar::ETH0DHCP), 0);
  EXPECT_EQ(itemValue(set, QNNsysvar::STREAMIFC), 0);
  EXPECT_EQ(itemValue(set, QNNsysvar::INSRC), 0);
  EXPECT_EQ(itemValue(set, QNNsysvar::kWizardState), 1);
}

}  // namespace
}  // namespace uitest
