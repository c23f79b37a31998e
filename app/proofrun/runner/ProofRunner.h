// The runner of the self-test: owns the six hardware tests, starts each in its thread,
// polls their status texts once a second, prints every change as a table line on
// standard output and draws the result rows on the front panel, until every test
// reports "OK" in one cycle or the front-panel test asks to end. Runs in the process's
// first thread.
#pragma once

#include <array>
#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCtext.h"
#include "proofrun/hwtest/R7STaesebu.h"
#include "proofrun/hwtest/R7STaudio.h"
#include "proofrun/hwtest/R7STethernet.h"
#include "proofrun/hwtest/R7STfrontpanel.h"
#include "proofrun/hwtest/R7STparallel.h"
#include "proofrun/hwtest/R7STusb.h"

// Bits of the runner's flags.
inline constexpr uint32_t kRunLineLevel = 1u << 0;  // the analog test at line level
inline constexpr uint32_t kRunNoKeypad = 1u << 1;   // the numeric keypad is not required
inline constexpr uint32_t kRunNoAnalog = 1u << 2;   // the analog test is not run

// Results of runTests, also the program's exit status.
inline constexpr int kRunAllOk = 0;
inline constexpr int kRunParallelNotStarted = -1;
inline constexpr int kRunEthernetNotStarted = -2;
inline constexpr int kRunUsbNotStarted = -3;
inline constexpr int kRunFrontpanelNotStarted = -4;
inline constexpr int kRunAudioNotStarted = -5;
inline constexpr int kRunAborted = -6;

int runTests(uint32_t flags);

class ProofRunner {
 public:
  static constexpr int kRows = 6;
  static constexpr int kRowHeight = 10;
  static constexpr int kResultX = 70;
  static constexpr int kResultWidth = 186;
  static constexpr int64_t kCycleUs = 1000000;

  explicit ProofRunner(uint32_t flags);
  ProofRunner(const ProofRunner&) = delete;
  ProofRunner& operator=(const ProofRunner&) = delete;

  int run();

 private:
  bool analogOn() const { return (flags_ & kRunNoAnalog) == 0; }
  // 0, or the result that ends the run before it began.
  int startTests();
  // true when some text differs from the last cycle's.
  bool collect();
  // Draws the rows; true when every row reads "OK".
  bool draw();
  void sendCanvas();
  void stopTests();

  uint32_t flags_;
  R7STparallel parallel_;
  R7STethernet ethernet_;
  R7STfrontpanel frontpanel_;
  R7STusb usb_;
  R7STaudio audio_;
  R7STaesebu aesebu_;
  GRCfont font_;
  GRCtext text_;
  std::array<QNTastr, kRows> texts_;
  std::array<QNTastr, kRows> previous_;
  bool aesPresent_ = false;
  bool labelsDrawn_ = false;
};
