/*
 * Runs up to six hardware tests side by side and turns their status texts into console lines and
 * panel rows. Each cycle of run() goes from collect(), which fills texts_ and prints what differs
 * from previous_, to draw(), which shows texts_ and decides whether the run has passed. Once
 * started, the loop ends only through a draw in which all rows read OK or through the front-panel
 * test's abort request. Both ways lead through stopTests(), which joins the threads before the
 * canvas is cleared.
 */
#include "proofrun/runner/ProofRunner.h"

#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/thread/QNFptClock.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCfontlib.h"

namespace {

constexpr const char* kTablePrefixes[ProofRunner::kRows] = {
    "Parallel port: ", "Ethernet     : ", "Frontpanel   : ",
    "USB          : ", "Audio        : ", "AES/EBU      : "};
constexpr const char* kLabels[ProofRunner::kRows] = {"ParallelPrt", "Ethernet",    "Frontpanel",
                                                     "USB Ports",   "AnalogAudio", "AES/EBU"};
// These values index texts_, previous_, kTablePrefixes and kLabels alike, so a row moved here has
// to move in both text tables as well.
enum Row { kParallel, kEthernet, kFrontpanel, kUsb, kAudio, kAesebu };

void printLine(const char* a, const char* b = "") { QNTstdPrint << QNmLock << a << b << QNmEnd; }

}  // namespace

int runTests(uint32_t flags) {
  (void)QNFptinit("PT-Main");
  ProofRunner runner(flags);
  return runner.run();
}

ProofRunner::ProofRunner(uint32_t flags)
    : flags_(flags),
      frontpanel_((flags & kRunNoKeypad) == 0),
      audio_((flags & kRunLineLevel) == 0) {
  font_.setData(grcBuiltinFontLibrary().findByName("F9x5p"));
  text_.setFont(&font_, 0);
  text_.setColors(15, 0, 0);
  CHmainCPLD cpld;
  // startTests() starts the AES/EBU test only if the probe succeeds and the type is 2; the local
  // holder is released again straight away.
  aesPresent_ = cpld.probe() == 0 && cpld.type == 2;
  cpld.releaseHardware();
}

int ProofRunner::startTests() {
  struct Start {
    R7test& test;
    bool wanted;
    const char* failure;
    int result;
  };
  const Start starts[] = {
      {parallel_, true, "Cannot start parallel port test, error ", kRunParallelNotStarted},
      {ethernet_, true, "Cannot start ethernet test, error ", kRunEthernetNotStarted},
      {usb_, true, "Cannot start USB test, error ", kRunUsbNotStarted},
      {frontpanel_, true, "Cannot start frontpanel test, error ", kRunFrontpanelNotStarted},
      {audio_, analogOn(), "Cannot start audio test, error ", kRunAudioNotStarted},
      {aesebu_, aesPresent_, "Cannot start AES test, error ", kRunAudioNotStarted}};
  for (const Start& s : starts) {
    if (!s.wanted || s.test.isActive()) continue;
    // The first failure ends the start. If the USB test fails, the thread library's code is
    // printed, kRunUsbNotStarted (-3) is returned, and the tests listed after it stay unstarted.
    if (const int rc = s.test.start(true); rc != 0) {
      QNTstdPrint << QNmLock << s.failure << rc << QNmEnd;
      return s.result;
    }
  }
  return 0;
}

bool ProofRunner::collect() {
  texts_[kParallel] = parallel_.status();
  texts_[kEthernet] = ethernet_.status();
  texts_[kFrontpanel] = frontpanel_.status();
  texts_[kUsb] = usb_.status();
  if (analogOn()) texts_[kAudio] = audio_.status();
  texts_[kAesebu] = aesebu_.statusCopy();
  bool changed = false;
  for (int row = 0; row < kRows; ++row) {
    if (texts_[row] == previous_[row]) continue;
    previous_[row] = texts_[row];
    printLine(kTablePrefixes[row], texts_[row].text());
    changed = true;
  }
  if (changed) printLine("---------------------------------");
  return changed;
}

bool ProofRunner::draw() {
  GRCdisplay& canvas = frontpanel_.panel().canvas();
  if (!labelsDrawn_) {
    for (int row = 0; row < kRows; ++row) {
      text_.setText(kLabels[row]);
      text_.draw(canvas, {0, row * kRowHeight});
    }
  }
  bool allOk = true;
  for (int row = 0; row < kRows; ++row) {
    // The box covers x 70 to 255 of the row before the text is drawn, so a short text leaves
    // nothing of a longer one behind it.
    GRCboxF box({kResultX, row * kRowHeight}, {kResultWidth, kRowHeight}, 0);
    box.draw(canvas, box.position());
    text_.setText(texts_[row].text());
    text_.draw(canvas, {kResultX, row * kRowHeight});
    allOk = allOk && texts_[row] == QNTastr("OK");
  }
  text_.setText(nullptr);
  sendCanvas();
  return allOk;
}

void ProofRunner::sendCanvas() { frontpanel_.updateDisplay(); }

int ProofRunner::run() {
  if (const int failed = startTests(); failed != 0) return failed;
  labelsDrawn_ = false;
  bool allOk = false;
  for (;;) {
    const bool changed = collect();
    // The front-panel test shows its pattern until its first key; without port access
    // nothing may be drawn at all.
    const bool mayDraw = !frontpanel_.displayTestActive() && (changed || !labelsDrawn_) &&
                         (labelsDrawn_ || CHmainCPLD::enableIoAccess());
    // Changes collected while the front-panel test shows its pattern are not lost: labelsDrawn_ is
    // still false then, so the first permitted draw shows the labels and all current texts even if
    // nothing changed in that cycle.
    if (mayDraw) {
      allOk = draw();
      if (allOk) break;
      labelsDrawn_ = true;
    }
    // Checked after the draw, so a cycle in which all rows read OK ends with kRunAllOk even if an
    // abort is pending.
    if (frontpanel_.abortRequested()) {
      printLine("Frontpanel signals program abortion!");
      (void)QNFptsleepUs(kCycleUs);
      break;
    }
    (void)QNFptsleepUs(kCycleUs);
  }
  stopTests();
  frontpanel_.panel().canvas().clear(0);
  sendCanvas();
  return allOk ? kRunAllOk : kRunAborted;
}

void ProofRunner::stopTests() {
  R7test* const all[] = {&parallel_, &ethernet_, &frontpanel_, &audio_, &usb_, &aesebu_};
  // All tests are asked to stop before the first join, so they wind down together and the wait is
  // about that of the slowest, not the sum.
  for (R7test* test : all) {
    if (test == &audio_ && !analogOn()) continue;
    (void)test->start(false);
  }
  struct Wait {
    R7test& test;
    const char* line;
    bool wanted;
  };
  const Wait waits[] = {{parallel_, "Wait for Parallel Port test thread to exit...", true},
                        {ethernet_, "Wait for Ethernet Ports test thread to exit...", true},
                        {frontpanel_, "Wait for Frontpanel test thread to exit...", true},
                        {audio_, "Wait for Audio test thread to exit...", analogOn()},
                        {usb_, "Wait for USB Ports test thread to exit...", true},
                        {aesebu_, "Wait for AES/EBU test thread to exit...", true}};
  for (const Wait& w : waits) {
    if (!w.wanted) continue;
    printLine(w.line);
    w.test.join();
  }
}
