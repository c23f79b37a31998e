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

// The picture differs from the one before the keys.
std::function<bool()> changedFrom(std::vector<int> before) {
  return [before = std::move(before)] { return panelPixels() != before; };
}

// One phonebook entry of message 25.
std::string buddyEntry(const std::string& name, const std::string& group, const std::string& nick,
                       uint32_t protocol) {
  std::string e = name + '\0' + group + '\0' + '\0' + nick + '\0' + qntest::u32(protocol);
  for (int32_t word : {0, -1, -1, 0, 0, 0, 0}) e += qntest::u32(static_cast<uint32_t>(word));
  return e;
}

// The codec page, the contacts page and the buddy editor, manual dialling with its two
// refusals and the call history, from the system page's last page on.
void phonebookScreens(UiUnit& u, Tour* t) {
  const auto press = [&](int code, const std::string& name, const std::string& keys) {
    std::vector<int> before = panelPixels();
    u.panel->click(code);
    t->keep(name, keys, changedFrom(std::move(before)));
  };
  const auto turn = [&](int steps, const std::string& name, const std::string& keys) {
    std::vector<int> before = panelPixels();
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(step(u, 1)) << name << " " << i;
    t->keep(name, keys, changedFrom(std::move(before)));
  };
  u.panel->click(15);
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown));
  ASSERT_TRUE(step(u, -1));  // "Audio Codec"
  press(14, "codec-page-0", "ESC, main knob -1 (Audio Codec), knob press from system-page-2");
  turn(4, "codec-page-1", "main knob +4 from codec-page-0");

  ASSERT_TRUE(u.toUi(ipd_core_buddyList, buddyEntry("studio", "public", "Studio", 1) +
                                             buddyEntry("4711", "", "Phone", 2) +
                                             buddyEntry("10.0.0.8", "", "push", 3) +
                                             buddyEntry("alpha", "public", "alpha", 1)));
  u.panel->click(15);
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown));
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  ASSERT_TRUE(turnUntil(*u.panel, kPhonebook));
  press(14, "contacts",
        "knob press on main-menu-phonebook, after a phonebook of four (message 25)");
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(step(u, 1)) << i;  // "Manual add"
  press(14, "edit-buddy-page-0", "main knob +4 (Manual add), knob press from contacts");
  turn(4, "edit-buddy-page-1", "main knob +4 from edit-buddy-page-0");

  press(17, "manual-dial-page-0", "dial key (17) from edit-buddy-page-1");
  turn(4, "manual-dial-page-1", "main knob +4 from manual-dial-page-0");
  ASSERT_TRUE(step(u, -1));  // "Call !"
  u.panel->click(14);
  t->keep("popup-empty-name", "main knob -1 (Call !), knob press from manual-dial-page-1",
          popupShown);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the popup gone", [] { return !popupShown(); }));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, -1)) << i;  // the name
  for (int code : {14, 0, 0, 14}) u.panel->click(code);       // one blank typed
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step(u, 1)) << i;
  u.panel->click(14);
  t->keep(
      "popup-invalid-address",
      "ESC, main knob -3, knob press, key 0 twice (a blank), knob press, main knob +3 (Call !), "
      "knob press",
      popupShown);
  u.panel->click(15);
  ASSERT_TRUE(u.until("the popup gone", [] { return !popupShown(); }));

  // An incoming call answered automatically from a buddy and an outgoing one to an address.
  const auto callState = [](uint32_t state, uint32_t protocol, const std::string& peer) {
    return qntest::u32(state) + qntest::u32(protocol) + qntest::u32(12) + peer + '\0';
  };
  ASSERT_TRUE(u.toUi(ipd_core_call, callState(14, 1, "rvcp:studio@public")));
  ASSERT_TRUE(u.toUi(ipd_core_call, callState(4, 2, "sip:0301234")));
  u.panel->click(15);
  ASSERT_TRUE(u.until("the main menu", mainMenuShown));
  ASSERT_TRUE(turnUntil(*u.panel, kHistory));
  press(14, "history", "knob press on main-menu-history, after call states 14 and 4 (message 39)");
}

TEST(UiTour, Screens) {
  QN_IN_PRIVATE_NETWORK();
  UiOptions options;
  options.environment = {"TZ=UTC"};
  options.beforeUi = [](qntest::UnitRoot& root) {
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
  phonebookScreens(u, t);
}

}  // namespace
}  // namespace uitest
