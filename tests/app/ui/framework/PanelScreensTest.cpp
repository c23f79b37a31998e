// The framework's screens on the simulated front panel: a window of three pages, the
// popup over it and the system page, drawn into the panel's canvas, sent to the OLED and
// read back from the panel as pictures (<build>/panel-pictures/).
#include <string>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/framework/R7sysifc.h"
#include "graphics/CHfrontpanelR7.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/PanelDriver.h"
#include "support/UnitRoot.h"
#include "widgets/WICcButton.h"

namespace {

using platform::SimPanel;

// Compares only the low four bits of a canvas value, so higher bits in it make no difference. The
// canvas is read row after row, 256 values to a row: index 300 is compared with the panel's pixel
// at x 44, y 1.
bool panelShows(const GRCdisplay& canvas) {
  const uint32_t* p = canvas.pixels();
  for (int i = 0; i < 256 * 64; ++i) {
    if (SimPanel::pixel(i % 256, i / 256) != static_cast<int>(p[i] & 15)) return false;
  }
  return true;
}

// Counts the panel's pixels that are not 0. A blank canvas on a blank panel would satisfy
// panelShows, so show() also asks for more than 100 of these.
int litPixels() {
  int n = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) n += SimPanel::pixel(x, y) != 0 ? 1 : 0;
  return n;
}

TEST(PanelScreens, TheWindowThePopupAndTheSystemPageOnThePanel) {
  qntest::UnitRoot root;
  SimPanel::configure({});
  CHfrontpanelR7 panel;
  ASSERT_EQ(0, panel.open());
  uitest::ManualTimerHost host;
  R7sysifc model(nullptr, false, &panel);
  WICdesktopSimple desk(panel.canvas(), 0);
  qntest::PanelDriver hands(root.path(), "unit");

  uitest::TestWindow window(&model, 40);
  window.setScrollbarWidth(R7win::kScrollbarWidth);
  window.setSize({256, 64});
  const GRCfont font = model.font("F9x5p");
  R7win::Controls page;
  const char* captions[3][2] = {{"Call", "Phonebook"}, {"Status", "Setup"}, {"Help", "Standby"}};
  for (auto& pair : captions) {
    for (int cell = 0; cell < 2; ++cell) {
      WICcButton2* b = window.newButtonAt(pair[cell], window.cellRect(cell == 1, 1), font);
      window.add(b, true, true);
      page.add(b);
    }
    window.addPage(page);
  }
  R7setupSystem system(&model);
  system.setSize({256, 64});
  R7popup popup(&model, nullptr);
  desk.add(&system, false, true);
  desk.add(&window, false, true);
  desk.add(&popup, false, true);
  // The same set-up in PopupTest.cpp starts with the popup hidden; here it keeps the popup out of
  // the window pictures.
  popup.notify(kWicHide, &popup);
  model.popup = &popup;

  // The order matters: clearing removes the previous screen's pixels, and the panel is compared
  // and read back only after updateAll has sent the new canvas.
  auto show = [&](const std::string& screen) {
    panel.canvas().clear(0);
    desk.draw(panel.canvas(), {0, 0});
    panel.updateAll();
    EXPECT_TRUE(panelShows(panel.canvas())) << screen;
    EXPECT_GT(litPixels(), 100) << screen;
    EXPECT_FALSE(hands.keepScreen(screen).empty()) << screen;
  };
  R7win::activate(&window);
  for (int p = 0; p < 3; ++p) {
    ASSERT_TRUE(window.showPage(p));
    window.updateScrollbar();
    show("window-page" + std::to_string(p + 1));
  }
  popup.showHelp(36);
  show("popup-help");
  popup.dismiss(0);
  R7win::activate(&system);
  for (int p = 0; p < 3; ++p) {
    ASSERT_TRUE(system.showPage(p));
    system.updateScrollbar();
    show("system-page" + std::to_string(p + 1));
  }
  // The window, the system page and the popup are locals declared after the desktop and are
  // destroyed before it, so they are taken out of it first.
  desk.removeAll(false);
}

}  // namespace
