// The desktop's timers and the front panel's poll in this process, on a simulated board,
// with a widget-timer host and a poll clock that the test moves by hand: the idle return,
// the ESC hold, the directory-server light, the screen saver, dimming and waking, the
// meter smoothing and the headphone steps on a recording mixer.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/alsa/QNTalsaCodecMixer.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "app/common/Buddy.h"
#include "app/common/IPClogger.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/menus/R7menulist.h"
#include "app/ui/menus/R7setupEntry.h"
#include "app/ui/process/UIfrontpanel.h"
#include "app/ui/process/UIstart.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/FakeAlsa.h"
#include "support/UnitRoot.h"
#include "widgets/WICcButton.h"
#include "widgets/WICtimer.h"

namespace {

constexpr int kEsc = 15;
constexpr int kEscReleased = 15 + 0x100;
constexpr int kKnobForward = 13;
constexpr int kSetupButton = 3;

// Widget timers on a clock the test moves.
class HandHost : public WICtimerHostBase {
 public:
  uint64_t now() override { return nowMs; }
  void armAt(uint64_t deadline) override { armed = deadline; }
  void advance(uint64_t ms) {
    nowMs += ms;
    fire(nowMs);
  }
  uint64_t nowMs = 1000;
  uint64_t armed = 0;
};

class UiDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    WICtimerHostBase::replaceProcessHostForTest(&host_);
    log_.setLogMode(0);
    panel_ = std::make_unique<UIfrontpanel>(&log_, [this] { return clockUs_; });
    ASSERT_EQ(panel_->open(0), 0);
    panel_->buildUi();
    d_ = panel_->desktop();
  }
  void TearDown() override {
    panel_.reset();
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
  }
  WICctrlBase* top() const { return d_->topWindow(); }
  // The logger's lines on standard output from now on.
  void startCapture() {
    log_.setLogMode(1);
    ::testing::internal::CaptureStdout();
  }
  // The directory-server light's lines since startCapture, each ending in a newline.
  std::string lightLines() {
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::string lines;
    for (size_t at = out.find("TAVIX-light is "); at != std::string::npos;
         at = out.find("TAVIX-light is ", at + 1)) {
      lines += out.substr(at, out.find('\n', at) - at + 1);
    }
    return lines;
  }

  qntest::UnitRoot root_;
  HandHost host_;
  IPClogger log_{"UI"};
  int64_t clockUs_ = 0;
  std::unique_ptr<UIfrontpanel> panel_;
  R7desktop* d_ = nullptr;
};

TEST_F(UiDesktop, WindowsInTheirOrderWithTheirIds) {
  ASSERT_EQ(d_->childCount(), R7desktop::kWindowCount);
  EXPECT_EQ(R7desktop::kWindowCount, 31);
  EXPECT_EQ(d_->id, 1);
  EXPECT_EQ(top(), d_->menu);
  EXPECT_EQ(d_->menu->defaultId, 2);
  EXPECT_EQ(d_->sysifc->popup, d_->popup);
  EXPECT_EQ(d_->sysifc->peers, static_cast<R7windowPeers*>(d_));
  EXPECT_EQ(d_->sysifc->views, static_cast<R7modelViews*>(d_));
  // Creation order is the stacking order; the main menu was raised to the top.
  for (int i = 0; i + 1 < d_->childCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d_->child(i).control->id, R7desktop::kWindows[i + 1].id);
  }
  for (int i = 0; i < d_->childCount(); ++i) {
    const WICctrlBase* w = d_->child(i).control;
    if (w == static_cast<WICctrlBase*>(d_->popup) || w == d_->volume) continue;
    EXPECT_EQ(w->width, 256);
    EXPECT_EQ(w->height, 64);
  }
}

TEST_F(UiDesktop, IdleReturnsToTheStatusWindowAfterSixtySeconds) {
  d_->onPanelKey(kKnobForward);
  host_.advance(59'999);
  EXPECT_EQ(top(), d_->menu);
  host_.advance(1);
  EXPECT_EQ(top(), d_->status);
  // Keys on the status window do not restart it.
  const uint64_t idleAt = d_->idleTimer.deadline();
  d_->onPanelKey(kKnobForward);
  EXPECT_EQ(d_->idleTimer.isScheduled(), false);
  EXPECT_EQ(d_->idleTimer.deadline(), idleAt);
}

TEST_F(UiDesktop, IdleLeavesTheWizardAndTheSaver) {
  R7win::activate(d_->wizard);
  host_.advance(60'000);
  EXPECT_EQ(top(), d_->wizard);
  R7win::activate(d_->menu);
  d_->onPanelKey(kKnobForward);
  d_->setDimmed(true);
  host_.advance(60'000);
  EXPECT_EQ(top(), d_->saver);
}

TEST_F(UiDesktop, EscHeldFourSecondsShowsTheStatusWindow) {
  R7win::activate(d_->phonebook);
  d_->onPanelKey(kEsc);  // the phonebook's ESC brings the main menu
  EXPECT_EQ(top(), d_->menu);
  host_.advance(3'999);
  EXPECT_EQ(top(), d_->menu);
  host_.advance(1);
  EXPECT_EQ(top(), d_->status);
}

TEST_F(UiDesktop, EscReleasedEarlyIsOnlyEsc) {
  R7win::activate(d_->setupMenu);
  d_->onPanelKey(kEsc);
  host_.advance(2'000);
  d_->onPanelKey(kEscReleased);
  host_.advance(10'000);
  EXPECT_EQ(top(), d_->menu);
}

TEST_F(UiDesktop, ServerLightOnceOnAndOffSilentlyAfterFiftySeconds) {
  Buddy b;
  ASSERT_EQ(b.setRvcp("studio-a", "public"), 0);
  ASSERT_EQ(d_->sysifc->buddies.add(b), 0);
  ASSERT_EQ(d_->sysifc->buddies.setPeerStatus("studio-a", "public", true), 0);
  // Ids come from one counter of the process: other tests may have used the first.
  const int32_t id = d_->sysifc->buddies.at(0)->id;
  startCapture();
  d_->setServerLight(true, "Registered");
  host_.advance(30'000);
  d_->setServerLight(true, "Buddy status");  // the light was on: no line
  host_.advance(49'999);
  EXPECT_EQ(d_->sysifc->buddies.statusOf(id), Buddy::kStatusOnline);
  host_.advance(1);
  EXPECT_EQ(d_->sysifc->buddies.statusOf(id), Buddy::kStatusOffline);
  // Off without a running light: no line, the buddies still go offline.
  ASSERT_EQ(d_->sysifc->buddies.setPeerStatus("studio-a", "public", true), 0);
  d_->setServerLight(false, "From core (1)");
  EXPECT_EQ(d_->sysifc->buddies.statusOf(id), Buddy::kStatusOffline);
  EXPECT_EQ(lightLines(), "TAVIX-light is on: Registered\n");
}

TEST_F(UiDesktop, ServerLightOffByTheCoreThenTheTimerRepeatsSilently) {
  startCapture();
  d_->setServerLight(true, "Registered");
  d_->setServerLight(false, "From core (7)");
  host_.advance(50'000);
  EXPECT_FALSE(d_->lightTimer.isScheduled());
  EXPECT_EQ(lightLines(), "TAVIX-light is on: Registered\nTAVIX-light is off: From core (7)\n");
}

TEST_F(UiDesktop, SaverBringsBackTheWindowOnTop) {
  R7win::activate(d_->setupMenu);
  d_->setDimmed(true);
  EXPECT_EQ(top(), d_->saver);
  EXPECT_TRUE(d_->saver->timer.isScheduled());
  d_->setDimmed(true);  // nothing more
  EXPECT_EQ(d_->savedWindow, d_->setupMenu);
  d_->idleTimer.stop();
  d_->setDimmed(false);
  EXPECT_EQ(top(), d_->setupMenu);
  EXPECT_FALSE(d_->saver->timer.isScheduled());
  EXPECT_TRUE(d_->idleTimer.isScheduled());
}

TEST_F(UiDesktop, SetupEntryBySetupDone) {
  R7win::activate(d_->menu);
  d_->menu->onButton(d_->menu->buttons[kSetupButton], 0);
  EXPECT_EQ(top(), d_->wizard);
  ASSERT_EQ(d_->sysifc->setupDone.set(1), 0);
  R7win::activate(d_->menu);
  d_->menu->onButton(d_->menu->buttons[kSetupButton], 0);
  EXPECT_EQ(top(), d_->setupMenu);
}

TEST_F(UiDesktop, DeviceNameIsCutToFit) {
  d_->menu->setDeviceName("A-very-long-device-name-that-does-not-fit");
  EXPECT_TRUE(d_->menu->nameChanged);
  const std::string shown = d_->menu->deviceName.text();
  EXPECT_LT(shown.size(), 40u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  d_->menu->redraw(panel_->canvas(), d_->menu->position());
  EXPECT_FALSE(d_->menu->nameChanged);
}

// A wake-up stamped later than the poll's step time (a notice and the poll in one step)
// is no idle time: the display does not dim again at once.
TEST_F(UiDesktop, WakeAndPollInOneStepDoNotDimAgain) {
  panel_->setDimSetting(1);
  (void)panel_->onTimer(4'000'000);
  EXPECT_FALSE(panel_->dimmed());
  (void)panel_->onTimer(5'000'001);
  ASSERT_TRUE(panel_->dimmed());
  EXPECT_EQ(top(), d_->saver);
  clockUs_ = 7'000'000;
  EXPECT_TRUE(panel_->wake());
  (void)panel_->onTimer(6'990'000);  // the step's time, read before the wake-up
  EXPECT_FALSE(panel_->dimmed());
  (void)panel_->onTimer(12'000'000);
  EXPECT_FALSE(panel_->dimmed());
  (void)panel_->onTimer(12'000'001);
  EXPECT_TRUE(panel_->dimmed());
}

TEST_F(UiDesktop, AKeyWhileDimmedOnlyWakes) {
  panel_->setDimSetting(1);
  (void)panel_->onTimer(1'000);  // the first word only sets where the knobs stand
  (void)panel_->onTimer(6'000'000);
  ASSERT_TRUE(panel_->dimmed());
  platform::SimPanel::setInputs(platform::SimPanel::kNothingPressed & ~1u);  // key 0 down
  (void)panel_->onTimer(6'060'000);
  EXPECT_FALSE(panel_->dimmed());
  EXPECT_EQ(top(), d_->menu);
}

TEST_F(UiDesktop, ContrastAndDimSettings) {
  panel_->setContrast(10);
  EXPECT_EQ(panel_->contrastSetting(), 10);
  EXPECT_EQ(platform::SimPanel::brightness(), 16);  // 52 % of the "=" controller's 32
  panel_->setDimSetting(4);
  EXPECT_EQ(panel_->dimTimeoutUs(), 3'600'000'000u);
  panel_->setDimSetting(7);
  EXPECT_EQ(panel_->dimTimeoutUs(), 0u);
}

TEST_F(UiDesktop, HeadphoneStepsOnTheMixer) {
  FakeAlsa alsa = FakeAlsa::codec();
  QNTalsaCodecMixer mixer(alsa);
  ASSERT_EQ(mixer.open(true, "card"), 0);
  panel_->setMixer(&mixer);
  EXPECT_EQ(alsa.get("Headphone").vol[0], 80);
  EXPECT_EQ(alsa.get("Headphone").vol[1], 80);
  (void)panel_->onTimer(1'000);     // where the knobs stand
  const uint32_t three = 3u << 16;  // the headphone knob three steps on
  platform::SimPanel::setInputs(platform::SimPanel::kNothingPressed | three);
  (void)panel_->onTimer(61'000);
  EXPECT_EQ(panel_->headphoneLevel(), 95);  // one poll: the run of three collapsed
  EXPECT_EQ(alsa.get("Headphone").vol[0], 95);
  EXPECT_EQ(top(), d_->volume);
  panel_->stepHeadphone(6);
  EXPECT_EQ(panel_->headphoneLevel(), 125);
  panel_->stepHeadphone(1);
  EXPECT_EQ(panel_->headphoneLevel(), 127);
  panel_->stepHeadphone(-24);
  EXPECT_EQ(panel_->headphoneLevel(), 7);
  panel_->stepHeadphone(-1);
  panel_->stepHeadphone(-1);
  EXPECT_EQ(panel_->headphoneLevel(), 0);
  EXPECT_EQ(alsa.get("Headphone").vol[1], 0);
}

TEST(UiMeters, SmoothedFromTheShare) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  HandHost host;
  WICtimerHostBase::replaceProcessHostForTest(&host);
  IPClogger log("UI");
  log.setLogMode(0);
  {
    UIfrontpanel panel(&log);
    ASSERT_EQ(panel.open(0), 0);
    panel.buildUi();
    QNTsharedMem share(UIstart::kMeterKey, UIstart::kMeterBytes);
    ASSERT_NE(share.address, nullptr);
    panel.setMeterShare(&share);
    const int32_t sequence[3][4] = {{0, -10, -400, 5}, {-100, -10, -400, 5}, {-100, -20, -400, 3}};
    const int32_t expected[3][4] = {{0, -10, -400, 5}, {-50, -10, -400, 5}, {-75, -15, -400, 4}};
    for (int i = 0; i < 3; ++i) {
      std::memcpy(share.address, sequence[i], sizeof(sequence[i]));
      (void)panel.onTimer(1'000 + i * 60'000);
      EXPECT_EQ(panel.metersA()[0], expected[i][0]) << i;
      EXPECT_EQ(panel.metersA()[1], expected[i][1]) << i;
      EXPECT_EQ(panel.metersB()[0], expected[i][2]) << i;
      EXPECT_EQ(panel.metersB()[1], expected[i][3]) << i;
    }
  }
  WICtimerHostBase::replaceProcessHostForTest(nullptr);
}

}  // namespace
