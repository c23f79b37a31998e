// The user interface's hold on the front-panel hardware and its clock: every 60 ms it
// takes one event from the panel's key ring and routes it (keypad, knob and window keys
// to the desktop with a key click, the headphone knob to the headphone volume, the
// headphone key to the headphone source), smooths the four levels of the meter share
// for the desktop, dims the display after the idle time-out and wakes it on the next
// key, and applies the contrast and dim settings of the system window. It builds the
// system model and the desktop and redraws the desktop into the panel's canvas.
// Single-threaded: a timer of the process's select loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "QNFTlib/beep/QNTlinuxBeep.h"
#include "QNFTlib/select/QNTselTim.h"
#include "graphics/CHfrontpanelR7.h"
#include "widgets/WICctrlBase.h"

class IPClogger;
class QNTalsaCodecMixer;
class QNTsharedMem;
class QNTudpClient;
class R7desktop;
class UItextCensus;
class R7sysifc;
class WICcMultilineBase;

class UIfrontpanel : public CHfrontpanelR7, public QNTselTim, public WICintvalAgent {
 public:
  static constexpr int64_t kPollUs = 60'000;
  static constexpr int32_t kStartLevel = 80;
  static constexpr int32_t kMaxLevel = 127;
  static constexpr int32_t kLevelStep = 5;
  static constexpr int32_t kMeterStart = -1000;
  static constexpr int32_t kStartContrast = 19;
  static constexpr uint8_t kLedStart = 255;
  static constexpr int kClickHz = 1000;
  static constexpr int kClickMs = 20;
  // The hardware variant with the AES/EBU input.
  static constexpr uint8_t kAesVariant = 2;

  // Microseconds on the select loop's clock.
  using Clock = std::function<int64_t()>;

  // The device (not yet opened) and the beeper, opened on the console.
  explicit UIfrontpanel(IPClogger* logger, Clock clock = {});
  // The desktop, then the system model; the beeper; the device.
  ~UIfrontpanel() override;

  // After the device is open: the LED register, the system model, the desktop with its
  // windows, and this panel as the agent of the system window's contrast and dim
  // controls.
  void buildUi();
  // Keeps the mixer and applies the headphone level to both channels.
  void setMixer(QNTalsaCodecMixer* mixer);
  void setMeterShare(QNTsharedMem* share) { meterShare_ = share; }
  bool aesHardware() { return type == kAesVariant; }
  void writeLed(uint8_t value);

  // The poll: one event, the meters, the dim test; answers now + kPollUs.
  int64_t onTimer(int64_t now) override;
  // The system window's contrast and dim controls, with every report.
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override;

  // The dim time-out and the contrast from the system window's controls.
  void applySettings();
  // Applies a contrast setting 0..19 when it differs from the last one.
  void setContrast(int setting);
  // 1 5 s, 2 60 s, 3 600 s, 4 3600 s, anything else never.
  void setDimSetting(int setting);
  void stepHeadphone(int steps);
  // The last key time becomes now; true when the display was dimmed and woke.
  bool wake();
  QNTudpClient* coreLink() const;
  // The desktop into the canvas, the changes to the display.
  void refresh();

  R7desktop* desktop() const { return desktop_.get(); }
  R7sysifc* sysifc() const { return sysifc_.get(); }
  int32_t headphoneLevel() const { return level_; }
  bool dimmed() const { return dimmed_; }
  uint64_t dimTimeoutUs() const { return dimTimeout_; }
  int32_t contrastSetting() const { return contrast_; }
  const int32_t* metersA() const { return metersA_; }
  const int32_t* metersB() const { return metersB_; }
  QNTlinuxBeep& beeper() { return beeper_; }

 private:
  void routeKey(int event, int64_t now);
  void readMeters();
  void testDim(int64_t now);
  void undim();
  // The system window's controls (null before the UI is built).
  WICcMultilineBase* contrastControl() const;
  WICcMultilineBase* dimControl() const;
  WICcMultilineBase* speakerControl() const;

  Clock clock_;
  QNTsharedMem* meterShare_ = nullptr;
  std::unique_ptr<R7sysifc> sysifc_;
  std::unique_ptr<R7desktop> desktop_;
  std::unique_ptr<UItextCensus> census_;  // only while QN_UI_TEXT_CENSUS names a file
  QNTalsaCodecMixer* mixer_ = nullptr;
  int32_t level_ = kStartLevel;
  IPClogger* logger_;
  QNTlinuxBeep beeper_;
  int32_t metersA_[2] = {kMeterStart, kMeterStart};
  int32_t metersB_[2] = {kMeterStart, kMeterStart};
  uint64_t lastKey_;
  bool dimmed_ = false;
  uint64_t dimTimeout_ = 0;
  int32_t contrast_ = kStartContrast;
};
