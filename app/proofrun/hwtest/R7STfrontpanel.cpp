/*
 * One thread opens the panel and the beeper, then polls for keys and clears a bit in missingKeys_
 * for each one accepted, until a stop. Calls on panel_ here are made under panelLock_, because the
 * runner draws on the same panel. The flags for the display test, the abort and the two devices
 * are atomics, read without that lock.
 */
#include "proofrun/hwtest/R7STfrontpanel.h"

#include "QNFTlib/beep/QNTlinuxBeep.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "graphics/CHfpKeyRing.h"

namespace {

// The names of the keys a unit without the keypad must show, in their order.
struct KeyName {
  int code;
  const char* name;
};
constexpr KeyName kNoKeypadNames[] = {{12, "Ml "}, {13, "Mr "}, {14, "M "}, {15, "Esc "},
                                      {19, "H "},  {20, "Hl "}, {21, "Hr "}};

}  // namespace

R7STfrontpanel::R7STfrontpanel(bool keypad)
    : keypad_(keypad), missingKeys_(keypad ? kAllKeys : kKeysNoKeypad) {
  thread_.point(this, &R7STfrontpanel::body);
}

void R7STfrontpanel::updateDisplay() {
  panelLock_.lock();
  panel_.update();
  panelLock_.release();
}

void R7STfrontpanel::body() {
  QNTlinuxBeep beeper;
  panelLock_.lock();
  const int opened = panel_.open();
  if (opened == 0) panel_.setDisplayMode(2);
  panelLock_.release();
  panelOk_.store(opened == 0);
  if (opened != 0) QNTstdPrint << QNmLock << "Frontpanel init error " << opened << QNmEnd;
  beeperOk_.store(beeper.open(nullptr) == 0);
  if (panelOk_.load() && beeperOk_.load()) {
    keyLoop(beeper);
  } else {
    QNTstdPrint << QNmLock << "FP init error " << opened << QNmEnd;
    // With panel or beeper missing there is no key loop, only a tone each round until a stop.
    do {
      beeper.tone(kToneHz, kErrorToneMs, true);
    } while (!pause(kErrorPauseUs));
  }
  beeper.close();
}

void R7STfrontpanel::keyLoop(QNTlinuxBeep& beeper) {
  bool firstStartKey = true;
  bool escPending = false;
  while (!stopRequested()) {
    panelLock_.lock();
    const int code = panel_.getKey();
    panelLock_.release();
    // The first press of either start key is dropped without a beep and still counts as missing,
    // so it has to be pressed again.
    if ((code == kStartKey || code == kStartKeyAlt) && firstStartKey) {
      firstStartKey = false;
    } else if (code >= 0 && (code & CHfpKeyRing::kReleased) == 0) {
      accept(code, beeper, escPending);
    }
    if (pause(kPollPauseUs)) return;
  }
}

void R7STfrontpanel::accept(int code, QNTlinuxBeep& beeper, bool& escPending) {
  QNTstdPrint << QNmLock << "Key " << code << QNmEnd;
  beeper.tone(kToneHz, kKeyToneMs, false);
  if (code == kEsc) {
    // escPending lives in keyLoop() and any other accepted key clears it, so 15, 15 asks for the
    // end and 15, 3, 15 does not.
    if (escPending) abortRequested_.store(true);
    escPending = true;
  } else {
    escPending = false;
  }
  // Code 15 clears bit 15, 0x8000. The remainder keeps the shift below 32.
  missingKeys_.fetch_and(~(1u << (code % 32)));
  if (displayTestActive_.load()) {
    panelLock_.lock();
    panel_.setDisplayMode(1);
    panelLock_.release();
    // Cleared last, so whoever sees false finds the mode call already made.
    displayTestActive_.store(false);
  }
}

QNTastr R7STfrontpanel::status() {
  if (!isActive()) return "Not running";
  if (!panelOk_.load()) return "FP init error";
  if (!beeperOk_.load()) return "Beeper init error";
  const uint32_t missing = missingKeys_.load();
  if (missing == 0) return "OK";
  QNTastrs s;
  if (!keypad_) {
    s << "Missing ";
    for (const KeyName& k : kNoKeypadNames) {
      if ((missing & 1u << k.code) != 0) s << k.name;
    }
  } else {
    for (int code = 0; code <= 21; ++code) {
      if ((missing & 1u << code) != 0) s << kKeyCharacters[code];
    }
  }
  return QNTastr(s.text());
}
