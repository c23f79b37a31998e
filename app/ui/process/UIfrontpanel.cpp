/*
 * Runs the panel from one timer step: a key event is fetched and routed, the meters are smoothed,
 * and then the idle time is tested against the dim time-out. The order matters, because a key of
 * the same step has to move lastKey_ before the test reads it. buildUi has to come before the
 * first poll, since routing, metering and dimming use desktop_ and sysifc_ unchecked. The
 * display's state lives in lastKey_, dimmed_ and dimTimeout_, the headphone volume in level_.
 */
#include "app/ui/process/UIfrontpanel.h"

#include <cstring>
#include <string>

#include "QNFTlib/alsa/QNTalsaCodecMixer.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "app/common/IPClogger.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/process/UItextCensus.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcMultilineBase.h"
#include "widgets/WICcSlider1sv.h"

namespace {

// Key codes 0 to 18 go to the desktop; the three codes after them are handled in routeKey itself.
constexpr int kLastDesktopKey = 18;
constexpr int kHeadphoneKey = 19;
constexpr int kHeadphoneBack = 20;
constexpr int kHeadphoneForward = 21;
constexpr int kContrastSteps = 19;
constexpr int kMeters = 4;
constexpr uint32_t kBothChannels = 3;

// The dim time-out of a dim setting, 0 for never.
uint64_t dimTimeoutOf(int setting) {
  switch (setting) {
    case 1: return 5'000'000;
    case 2: return 60'000'000;
    case 3: return 600'000'000;
    case 4: return 3'600'000'000;
    default: return 0;
  }
}

}  // namespace

UIfrontpanel::UIfrontpanel(IPClogger* logger, Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return QNFtickUs(); })), logger_(logger) {
  // Idle time counts from construction, so a panel that nobody has touched dims after one full
  // time-out.
  lastKey_ = static_cast<uint64_t>(clock_());
  (void)beeper_.open();  // without a console there are no clicks
}

UIfrontpanel::~UIfrontpanel() {
  // The desktop was built on a raw pointer to the system model, so it has to go first.
  desktop_.reset();
  sysifc_.reset();
  beeper_.close();
}

void UIfrontpanel::buildUi() {
  writeLed(kLedStart);
  sysifc_ = std::make_unique<R7sysifc>(logger_, aesHardware(), this);
  desktop_ = std::make_unique<R7desktop>(sysifc_.get());
  desktop_->setSize({canvas().width(), canvas().height()});
  if (const std::string file = UItextCensus::fileFromEnvironment(); !file.empty())
    census_ = std::make_unique<UItextCensus>(file);
  // The control is looked up through the finished desktop, so this comes last. Without the agent
  // its changes would not reach valueChanged.
  if (WICcMultilineBase* contrast = contrastControl()) {
    contrast->agent = this;
    contrast->tag = 0;
  }
  if (WICcMultilineBase* dim = dimControl()) {
    dim->agent = this;
    dim->tag = 0;
  }
}

void UIfrontpanel::writeLed(uint8_t value) {
  if (cpld() != nullptr) (void)cpld()->writeControl(value);  // a register write has no answer
}

void UIfrontpanel::setMixer(QNTalsaCodecMixer* mixer) {
  mixer_ = mixer;
  // Zero steps send the stored level to the new mixer and leave out the volume display, which
  // would need a desktop.
  stepHeadphone(0);
}

int64_t UIfrontpanel::onTimer(int64_t now) {
  const int event = getKey();
  if (event >= 0) routeKey(event, now);
  readMeters();
  testDim(now);
  return now + kPollUs;
}

void UIfrontpanel::routeKey(int event, int64_t now) {
  // The low byte is the key code and the release flag is tested apart from it, so a release takes
  // this path too and also counts as activity.
  if ((event & 0xFF) <= kLastDesktopKey) {
    lastKey_ = static_cast<uint64_t>(now);
    if (dimmed_) {
      undim();  // the key only wakes the display
      return;
    }
    desktop_->onPanelKey(event);
    (void)sysifc_->sendChangedVariables();
    const bool press = (event & kWicReleaseKey) == 0;
    const WICcMultilineBase* speaker = speakerControl();
    const int32_t sound = speaker != nullptr ? speaker->selection() : 0;
    if (press && (sound == 1 || sound == 2)) beeper_.tone(kClickHz, kClickMs, false);
    return;
  }
  // Unlike a keypad key, a knob turn that wakes the display still takes effect. A countRun of 2
  // makes 3 steps, which is 15 volume units.
  if (event == kHeadphoneBack || event == kHeadphoneForward) {
    lastKey_ = static_cast<uint64_t>(now);
    if (dimmed_) undim();
    const int steps = countRun(event) + 1;
    stepHeadphone(event == kHeadphoneForward ? steps : -steps);
    return;
  }
  if (event == kHeadphoneKey) {
    (void)sysifc_->headphoneSource.set(1 - sysifc_->headphoneSource.get());
    desktop_->showVolume(level_ / static_cast<double>(kMaxLevel));
    (void)sysifc_->sendChangedVariables();
  }
}

void UIfrontpanel::readMeters() {
  if (meterShare_ == nullptr || meterShare_->address == nullptr) return;
  int32_t levels[kMeters];
  // One copy fixes the four levels for this poll, so the comparison and the new value below use
  // the same number even while the writer goes on.
  std::memcpy(levels, meterShare_->address, sizeof(levels));
  int32_t* meters[kMeters] = {&metersA_[0], &metersA_[1], &metersB_[0], &metersB_[1]};
  // With a steady input of -1000 a meter at 0 falls to -500, -750 and -875 on successive polls.
  for (int i = 0; i < kMeters; ++i) {
    const int32_t old = *meters[i];
    // Up at once, down by halving the distance each poll (64 bits: no overflow).
    *meters[i] = levels[i] > old ? levels[i] : static_cast<int32_t>((int64_t{old} + levels[i]) / 2);
  }
  desktop_->showMeters(metersA_, metersB_);
}

void UIfrontpanel::testDim(int64_t now) {
  if (dimmed_ || dimTimeout_ == 0) return;
  const uint64_t at = static_cast<uint64_t>(now);
  // A key stamped after this step's time (a wake-up from the same step) is no idle time.
  const uint64_t idle = at > lastKey_ ? at - lastKey_ : 0;
  // For setting 1, with polls 60,000 us apart, this first holds at the 84th poll after the key, at
  // 5,040,000 us.
  if (idle > dimTimeout_) {
    dimmed_ = true;
    desktop_->setDimmed(true);
  }
}

void UIfrontpanel::undim() {
  dimmed_ = false;
  desktop_->setDimmed(false);
}

bool UIfrontpanel::wake() {
  lastKey_ = static_cast<uint64_t>(clock_());
  if (!dimmed_) return false;
  undim();
  return true;
}

void UIfrontpanel::valueChanged(WICctrlBase* control, int /*tag*/, int /*oldValue*/, int newValue,
                                int /*direction*/) {
  // Both controls carry tag 0, so the pointer tells them apart. The null test keeps a null control
  // from matching a control that is not built yet.
  if (control != nullptr && control == contrastControl()) {
    setContrast(newValue);
  } else if (control != nullptr && control == dimControl()) {
    setDimSetting(newValue);
  }
}

void UIfrontpanel::applySettings() {
  if (const WICcMultilineBase* dim = dimControl()) setDimSetting(dim->selection());
  if (const WICcMultilineBase* contrast = contrastControl()) setContrast(contrast->selection());
}

void UIfrontpanel::setContrast(int setting) {
  if (setting == contrast_) return;
  contrast_ = setting;
  // The qualified name reaches the device's own method; the plain name would call this one again.
  // Setting 10 gives 1000 / 19 = 52, setting 19 gives 100.
  CHfrontpanelR7::setContrast(setting * 100 / kContrastSteps);
}

void UIfrontpanel::setDimSetting(int setting) { dimTimeout_ = dimTimeoutOf(setting); }

void UIfrontpanel::stepHeadphone(int steps) {
  if (mixer_ == nullptr) return;
  if (steps != 0) {
    // The sum is 64 bits wide and then clamped to 0..127: 125 plus one step gives 127, 80 minus 20
    // steps gives 0.
    const int64_t wanted = int64_t{level_} + int64_t{kLevelStep} * steps;
    level_ = static_cast<int32_t>(wanted < 0 ? 0 : (wanted > kMaxLevel ? kMaxLevel : wanted));
  }
  const int code = mixer_->setHeadphoneLevel(level_, kBothChannels);
  if (code < 0) logger_->logLine(3, "ALSA HP volume control error " + std::to_string(code));
  if (steps != 0) desktop_->showVolume(level_ / static_cast<double>(kMaxLevel));
}

QNTudpClient* UIfrontpanel::coreLink() const { return sysifc_ ? sysifc_->coreLink : nullptr; }

void UIfrontpanel::refresh() {
  desktop_->redraw(canvas(), desktop_->position());
  update();
  if (census_ != nullptr) census_->take(*desktop_);
}

WICcMultilineBase* UIfrontpanel::contrastControl() const {
  return desktop_ && desktop_->system ? desktop_->system->contrast : nullptr;
}

WICcMultilineBase* UIfrontpanel::dimControl() const {
  return desktop_ && desktop_->system ? desktop_->system->dimTimeout : nullptr;
}

WICcMultilineBase* UIfrontpanel::speakerControl() const {
  return desktop_ && desktop_->system ? desktop_->system->speaker : nullptr;
}
