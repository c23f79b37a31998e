// The front-panel test: lights every pixel of the display until the first key, then
// wants every key and knob movement used once, each confirmed with a short beep. It
// owns the panel for the whole run: the runner draws its table on this test's canvas,
// under this test's panel lock. Esc pressed twice in a row asks the runner to end.
#pragma once

#include <atomic>
#include <cstdint>

#include "QNFTlib/thread/QNTpthreadT.h"
#include "QNFTlib/thread/QNTptmutex.h"
#include "graphics/CHfrontpanelR7.h"
#include "proofrun/hwtest/R7test.h"

class QNTlinuxBeep;

class R7STfrontpanel : public R7test {
 public:
  static constexpr uint32_t kAllKeys = 0x3FFFFF;       // codes 0 to 21
  static constexpr uint32_t kKeysNoKeypad = 0x38F000;  // codes 12 to 15 and 19 to 21
  static constexpr int kEsc = 15;
  static constexpr int kStartKey = 19;
  static constexpr int kStartKeyAlt = 7;
  static constexpr int kToneHz = 500;
  static constexpr int kKeyToneMs = 100;
  static constexpr int kErrorToneMs = 1000;
  static constexpr int64_t kPollPauseUs = 100000;
  static constexpr int64_t kErrorPauseUs = 1000000;
  static constexpr const char* kKeyCharacters = "0123456789*#LRKEACDMhH";

  explicit R7STfrontpanel(bool keypad);
  QNTastr status() override;

  // Sends the canvas's changes to the display under the panel lock.
  void updateDisplay();
  bool displayTestActive() const { return displayTestActive_.load(); }
  bool abortRequested() const { return abortRequested_.load(); }
  uint32_t missingKeys() const { return missingKeys_.load(); }
  QNTptmutex& panelLock() { return panelLock_; }
  CHfrontpanelR7& panel() { return panel_; }

 protected:
  QNTpthreadBase& thread() override { return thread_; }

 private:
  void body();
  void keyLoop(QNTlinuxBeep& beeper);
  void accept(int code, QNTlinuxBeep& beeper, bool& escPending);

  bool keypad_;
  std::atomic<uint32_t> missingKeys_;
  std::atomic<bool> panelOk_{false};
  std::atomic<bool> beeperOk_{false};
  QNTptmutex panelLock_;
  std::atomic<bool> displayTestActive_{true};
  std::atomic<bool> abortRequested_{false};
  CHfrontpanelR7 panel_;
  QNTpthreadT<R7STfrontpanel> thread_;
};
