// The screen tour: a unit with core, storage and ui on a fresh root, walked through the
// front panel's screens with the panel driver. Each screen is kept as a PNG of what the
// panel shows in <build>/screen-tour/, with index.txt naming it and the keys that led
// there. Every screen must appear (else the tour fails), and every picture equals the
// shared frame buffer that ui draws into. Nothing depends on the clock: the notice has
// no time, and the clock check sees UTC.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/shm/QNTpanelFrame.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "UiUnit.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "platform/portio/sim/SimPanel.h"
#include "platform/system/SystemControl.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace uitest {
namespace {

const std::string kFolder = std::string(QN_BINARY_DIR) + "/screen-tour";

std::vector<int> panelPixels() {
  std::vector<int> p(static_cast<size_t>(platform::SimPanel::kWidth * platform::SimPanel::kHeight));
  for (int y = 0; y < platform::SimPanel::kHeight; ++y) {
    for (int x = 0; x < platform::SimPanel::kWidth; ++x) {
      p[static_cast<size_t>(y * platform::SimPanel::kWidth + x)] = platform::SimPanel::pixel(x, y);
    }
  }
  return p;
}

// Pixels where the panel and the frame buffer differ.
int frameDifferences() {
  QNTsharedMem frame(kShmPanelFrameKey, kShmPanelFrameBytes);
  if (frame.address == nullptr || frame.created()) return -1;
  const auto* pixels = static_cast<const uint32_t*>(frame.address);
  const std::vector<int> panel = panelPixels();
  int wrong = 0;
  for (size_t i = 0; i < panel.size(); ++i) wrong += static_cast<int>(pixels[i] & 0xF) != panel[i];
  return wrong;
}

class Tour {
 public:
  explicit Tour(UiUnit* unit) : unit_(unit) {
    std::filesystem::remove_all(kFolder);
    std::filesystem::create_directories(kFolder);
    index_.open(kFolder + "/index.txt");
  }

  // Waits for the screen, then keeps it as <name>.png with the keys that led there.
  void keep(const std::string& name, const std::string& keys, const std::function<bool()>& shown,
            bool fromFrame = true) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(unit_ == nullptr ? qntest::waitUntil(name, shown) : unit_->until(name, shown));
    // The screen stands still: no change for a poll and more (a slow machine writes a
    // big change into the display over several polls).
    std::vector<int> last = panelPixels();
    auto stillSince = std::chrono::steady_clock::now();
    EXPECT_TRUE(qntest::waitUntil(
        "a still picture",
        [&] {
          std::vector<int> now = panelPixels();
          if (now != last) {
            last = std::move(now);
            stillSince = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - stillSince >= 150ms;
        },
        5s));
    if (fromFrame) {
      EXPECT_EQ(frameDifferences(), 0);
    }
    const std::string path = kFolder + "/" + name + ".png";
    ASSERT_EQ(platform::SimPanel::writePng(path), 0);
    int status = -1;
    qntest::commandOutput({"pngcheck", "-q", path}, &status);
    EXPECT_EQ(status, 0) << path;
    index_ << name << ".png\t" << keys << "\n";
    index_.flush();
  }
  void setUnit(UiUnit* unit) { unit_ = unit; }

 private:
  UiUnit* unit_;
  std::ofstream index_;
};

// Turns the knob one step and waits until the picture changed.
bool step(UiUnit& u, int steps) {
  const std::vector<int> before = panelPixels();
  u.panel->turnMain(steps);
  return u.until("the picture to change", [&] { return panelPixels() != before; });
}

std::string le32s(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t v : values) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// The status window's eight pages with fixed inputs: no call, so that the status text
// stays "Idle" without a clock; levels in the meter share; one report of everything else.
void tourStatusWindow(UiUnit& u, Tour& t) {
  auto ifc = [](uint32_t address, uint32_t mask, uint32_t gateway, uint64_t mac, uint8_t dhcp,
                uint8_t configured, uint8_t link) {
    return le32s({address, mask, gateway, static_cast<uint32_t>(mac),
                  static_cast<uint32_t>(mac >> 32)}) +
           std::string{static_cast<char>(dhcp), static_cast<char>(configured),
                       static_cast<char>(link)};
  };
  const std::pair<uint32_t, std::string> reports[] = {
      {ipd_tel_natType, le32s({2})},
      {ipd_sip_regStatus, le32s({200})},
      {ipd_codec_decoderLock, le32s({1, 0})},
      {ipd_codec_clockSync, le32s({4})},
      {ipd_codec_aesInfo, std::string("\x01\x00", 2) + le32s({48000, 48000, 1})},
      {ipd_hw_ppStatus, le32s({0x05, 0x81})},
      {ipd_codec_modeStatus, le32s({3, 0, 0, 128})},
      {ipd_codec_modeStatus2, le32s({3, 0, 0, 0})},
      {ipd_rs232_control, le32s({5, 1}) + std::string("ttyUSB0\0", 8)},
      {ipd_html_swVersions, std::string("tour 1.0\0other\0", 15) + le32s({0})},
      {ipd_net_ifcStatus, ifc(0xC0A80114, 0xFFFFFF00, 0xC0A80101, 0x5E4D3C2B1A02ULL, 1, 1, 1) +
                              ifc(0x0A000002, 0xFF000000, 0, 0, 0, 1, 0) +
                              ifc(0, 0, 0, 0, 1, 0, 0) + ifc(0, 0, 0, 0, 0, 0, 0)},
  };
  for (const auto& [code, body] : reports) ASSERT_TRUE(u.toUi(code, body)) << code;
  ASSERT_TRUE(writeMeterShare(-40, -120, -200, -280));
  // ESC held: the version page.
  ASSERT_TRUE(u.panel->press(15));
  ASSERT_TRUE(u.until("the version page", statusVersionPageShown, 15s));
  t.keep("status-page-7", "ESC held 4 s on system-page-2, after the status reports",
         [] { return statusVersionPageShown() && scrollThumbAtBottom(); });
  ASSERT_TRUE(u.panel->release(15));
  for (int page = 6; page >= 0; --page) {
    ASSERT_TRUE(step(u, -1)) << page;
    t.keep(
        "status-page-" + std::to_string(page),
        "main knob -" + std::to_string(7 - page) + " from status-page-7",
        page == 0 ? std::function<bool()>(statusOverviewShown) : [] { return true; });
  }
}

// Keeps the screen an action leads to: the first picture that differs from the one
// before it.
void keepAfter(UiUnit& u, Tour& t, const std::string& name, const std::string& keys,
               const std::function<void()>& action) {
  const std::vector<int> before = panelPixels();
  action();
  t.keep(name, keys, [&] { return panelPixels() != before; });
  (void)u;
}

// One network of a scan list (message 51): SSID, 16-bit level, 32-bit encryption code.
std::string scanEntry(const std::string& ssid, uint16_t level, uint32_t code) {
  std::string e = ssid + '\0';
  e += static_cast<char>(level & 0xFF);
  e += static_cast<char>(level >> 8);
  for (int i = 0; i < 4; ++i) e += static_cast<char>((code >> (8 * i)) & 0xFF);
  return e;
}

// The network and directory-server pages, from the system page's last page: the setup
// menu's "Network" button, each interface page through the network page's buttons (the
// WiFi page's network list with a scan of several levels and encryptions), the network
// page's other pages, then "TAVIX Server" and its group creation page.
void tourNetwork(UiUnit& u, Tour& t) {
  const auto press = [&u] { u.panel->click(14); };
  const auto esc = [&u] { u.panel->click(15); };
  esc();
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown));
  ASSERT_TRUE(step(u, -2));  // System to Network
  keepAfter(u, t, "network-page-0", "main knob -2 from the setup menu's System, knob press", press);
  struct Page {
    const char* name;
    int hubSteps;  // from the button before
    int pages;
  };
  const Page pages[] = {
      {"wan", 0, 2}, {"lan", 1, 2}, {"sip", 2, 2}, {"wifi", 1, 2}, {"umts", 1, 2}};
  for (const Page& p : pages) {
    for (int i = 0; i < p.hubSteps; ++i) ASSERT_TRUE(step(u, 1)) << p.name;
    const std::string first = std::string(p.name) + "-page-0";
    keepAfter(u, t, first,
              "main knob +" + std::to_string(p.hubSteps) + " on network-page-0, knob press", press);
    if (std::string(p.name) == "wifi") {
      std::string scan = scanEntry("Studio-5G", 240, 3) + scanEntry("Newsroom", 180, 2) +
                         scanEntry("Guest", 128, 0) + scanEntry("Legacy", 90, 1) +
                         scanEntry("Unknown", 40, 4) + scanEntry("Outdoor unit far away", 10, 3);
      ASSERT_TRUE(u.toUi(ipd_net_wifiScan, scan));
      const std::vector<int> wifiPage = panelPixels();
      keepAfter(u, t, "wifi-network-list", "a scan (message 51), knob press on wifi-page-0", press);
      // The fresh list is open: the first ESC ends the choice, the next leaves the list.
      const auto backOnWifi = [&] { return panelPixels() == wifiPage; };
      esc();
      if (!u.until("the WiFi page", backOnWifi, 2s)) {
        esc();
        ASSERT_TRUE(u.until("the WiFi page", backOnWifi));
      }
    }
    for (int n = 1; n < p.pages; ++n) {
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1)) << p.name;
      keepAfter(u, t, std::string(p.name) + "-page-" + std::to_string(n),
                "main knob +4 from " + first, [&u] { u.panel->turnMain(1); });
    }
    esc();
    ASSERT_TRUE(u.until("the network page", [] { return litPixels(0, 0, 240, 48) > 400; }));
  }
  ASSERT_TRUE(step(u, 1));  // the router mode
  keepAfter(u, t, "network-page-1", "main knob +2 from UMTS/EVDO on network-page-0",
            [&u] { u.panel->turnMain(1); });
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1));
  keepAfter(u, t, "network-page-2", "main knob +4 from network-page-1",
            [&u] { u.panel->turnMain(1); });

  esc();
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(step(u, 1));  // Network to TAVIX Server
  keepAfter(u, t, "tavix-server-page-0", "main knob +5 from the setup menu's Network, knob press",
            press);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1));
  keepAfter(u, t, "tavix-server-page-1", "main knob +4 from tavix-server-page-0",
            [&u] { u.panel->turnMain(1); });
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1));  // to "Create Group"
  keepAfter(u, t, "tavix-group", "main knob +3 on tavix-server-page-1, knob press", press);
  esc();
  ASSERT_TRUE(u.until("the directory-server page", [] { return litPixels(0, 0, 240, 64) > 400; }));
  esc();
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown));
}

TEST(UiTour, Screens) {
  QN_IN_PRIVATE_NETWORK();
  UiOptions options;
  options.environment = {"TZ=UTC"};
  options.beforeUi = [](qntest::UnitRoot& root) {
    // The call status's time stamp stands still: 2026-01-02 03:04:05 UTC.
    root.writeFile(platform::SystemControl::kFixedClockPath, "1767323045\n");
    // The boot picture, as the unit's start shows it before ui.
    std::filesystem::copy_file(std::string(QN_BINARY_DIR) + "/share/panelpic/boot.png",
                               root.real("/flash/dovuvez/bootpic.png"));
    // A version of its own, so that the picture is the same on every run.
    root.writeFile("/tmp/tour-version.txt",
                   "SoftwareUpdateArchive V1\nOrvane\ntour\n2026-01-01\npartition\n");
    int status = -1;
    const std::string said = qntest::commandOutput(
        {qntest::programPath("panelpic"), "/flash/dovuvez/bootpic.png", "/tmp/tour-version.txt"},
        &status, {}, true);
    EXPECT_EQ(status, 0) << said;
  };
  Tour tour(nullptr);
  options.afterBoot = [&] {
    tour.keep(
        "boot", "none: the boot picture tool before ui", [] { return !panelDark(); }, false);
  };
  UiUnit u(options);
  tour.setUnit(&u);
  Tour* const t = &tour;
  ASSERT_TRUE(u.firstPoll());

  const char* const buttons[] = {"status", "phonebook", "audio", "setup", "help", "history"};
  t->keep("main-menu-status", "none: the start", [] { return focusedMenuButton() == kStatus; });
  for (int i = 1; i < 6; ++i) {
    u.panel->turnMain(1);
    t->keep(std::string("main-menu-") + buttons[i],
            "main knob +" + std::to_string(i) + " from main-menu-status",
            [i] { return focusedMenuButton() == i; });
  }

  u.panel->click(1);
  t->keep("popup-help", "help key (1) on main-menu-history", popupShown);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", [] { return focusedMenuButton() == kHistory; }));
  ASSERT_TRUE(u.toUi(ipd_core_notice, std::string("Notices of the unit show here.\0", 31) +
                                          std::string("\x04\0\0\0", 4) + std::string(8, '\0')));
  t->keep("popup-notice", "a notice (message 40, type 4, no time) on main-menu-history",
          popupShown);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", [] { return focusedMenuButton() == kHistory; }));

  ASSERT_TRUE(u.variables(slongItem(QNNsysvar::kWizardState, 1)));
  u.panel->turnMain(-2);
  ASSERT_TRUE(u.until("Setup focused", [] { return focusedMenuButton() == kSetup; }));
  u.panel->click(14);
  t->keep("setup-menu-page-0", "knob press on main-menu-setup (setup done)", setupMenuShown);
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(step(u, 1)) << i;
  t->keep("setup-menu-page-1", "main knob +7 from setup-menu-page-0",
          [] { return litPixels(0, 20, 240, 44) == 0 && litPixels(0, 0, 240, 16) > 100; });

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(step(u, -1)) << i;  // back to "System"
  u.panel->click(14);
  t->keep("system-page-0", "main knob -4 from setup-menu-page-1, knob press (System)",
          [] { return !setupMenuShown() && litPixels(0, 48, 240, 16) > 50; });
  for (int page = 1; page <= 2; ++page) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(step(u, 1)) << page << " " << i;
    t->keep("system-page-" + std::to_string(page),
            "main knob +4 from system-page-" + std::to_string(page - 1),
            [] { return litPixels(0, 0, 240, 16) > 50; });
  }
  tourNetwork(u, tour);
  // ESC held on any window brings the status window's last page.
  tourStatusWindow(u, *t);

  // Calls: the phonebook grid, the incoming call, both disconnect questions, the volume
  // overlay. A fresh driver: the pages before took longer than the hub waits for the
  // first one's keep-alive answers.
  u.shell = std::make_unique<qntest::UnitDriver>();
  ASSERT_TRUE(u.shell->attached());
  for (int i = 0; i < 4 && !mainMenuShown(); ++i) {
    u.panel->click(15);
    (void)u.until("the main menu", mainMenuShown, 2s);
  }
  ASSERT_TRUE(mainMenuShown());
  const auto nul = [](const std::string& t) { return t + std::string(1, '\0'); };
  const auto le32 = [](uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return b;
  };
  const auto buddy = [&](const std::string& name, const std::string& group,
                         const std::string& nickname, uint32_t protocol) {
    std::string e = nul(name) + nul(group) + nul("") + nul(nickname) + le32(protocol) + le32(0) +
                    le32(0xFFFFFFFF) + le32(0xFFFFFFFF);
    for (int i = 0; i < 4; ++i) e += le32(0);
    return e;
  };
  ASSERT_TRUE(u.toUi(ipd_core_buddyList,
                     buddy("studio-a", "public", "Studio A", 1) +
                         buddy("studio-b", "public", "Studio B", 1) +
                         buddy("10.0.0.9", "", "Outside broadcast van", 4) +
                         buddy("far@sip.example", "", "A nickname far too long for its cell", 2)));
  ASSERT_TRUE(u.outputHas("Buddy list received, 4 entries")) << u.output();
  ASSERT_TRUE(u.toUi(ipd_tel_peerStatus, nul("studio-a") + nul("public") + std::string(1, '\1') +
                                             nul("studio-b") + nul("public") +
                                             std::string(1, '\0')));
  u.panel->click(16);
  t->keep("phonebook", "phonebook key (16) on main-menu, a phonebook of four (message 25)",
          [] { return !mainMenuShown() && litPixels(22, 4, 100, 13) > 20; });
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  const auto question = [] {
    return !mainMenuShown() && litPixels(18, 44, 3, 15) > 10 && litPixels(0, 0, 256, 42) > 50;
  };
  ASSERT_TRUE(u.toUi(ipd_core_call, le32(13) + le32(4) + le32(0) + nul("rvcpd:10.99.0.1:9150")));
  t->keep("incoming-call", "call state 13 (message 39) on main-menu", question);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  ASSERT_TRUE(u.toUi(ipd_core_call, le32(12) + le32(0) + le32(0) + nul("")));
  u.panel->click(18);
  t->keep("disconnect-idle", "disconnect key (18) on main-menu while idle", question);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  ASSERT_TRUE(u.toUi(ipd_core_call, le32(11) + le32(1) + le32(16) + nul("rvcp:studio-b@public")));
  ASSERT_TRUE(u.outputHas("Call status received: 11"));
  u.panel->click(18);
  t->keep("disconnect-connected", "disconnect key (18) on main-menu while connected", question);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  // The headphone key switches the source (the knob needs the mixer the tour lacks).
  u.panel->click(19);
  t->keep("volume-overlay", "headphone key (19) on main-menu",
          [] { return litPixels(60, 40, 140, 2, 15) > 150; });
}

}  // namespace
}  // namespace uitest
