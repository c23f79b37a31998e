/*
 * The thread checks port access and the CPLD's identification once, then repeats the bit tester
 * until enough runs in a row pass or a stop comes. status() may run on another thread, so text_ is
 * written and read under textLock_, while state_ is an atomic that says how the text is to be
 * read.
 */
#include "proofrun/hwtest/R7STparallel.h"

#include <cstdio>

#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/print/QNTastrs.h"
#include "proofrun/hwtest/R7parallel.h"

R7STparallel::R7STparallel() { thread_.point(this, &R7STparallel::body); }

bool R7STparallel::recognised(uint8_t type, uint8_t version) {
  if (type == 1) return version >= 3 && version <= 239;
  if (type == 2) return version >= 1 && version <= 239;
  return false;
}

void R7STparallel::setText(const char* text) {
  textLock_.lock();
  text_ = QNTastr(text);
  textLock_.release();
}

void R7STparallel::body() {
  state_.store(kRunning);
  R7parallel port(CHmainCPLD::kPrimaryBase);
  // Without port access the first port instruction would end the process.
  if (!port.accessGranted()) {
    // The text goes in before the state, so status() does not show the error state with an older
    // text.
    setText(kNoPortAccess);
    state_.store(kCpldError);
    return;
  }
  const uint8_t type = port.readPort(0);
  const uint8_t version = port.readPort(1);
  if (!recognised(type, version)) {
    char id[32];
    std::snprintf(id, sizeof id, "ID=%u VER=%u", type, version);
    setText(id);
    state_.store(kCpldError);
    return;
  }
  int passes = 0;
  for (;;) {
    if (port.run(8)) {
      if (++passes >= kPassesNeeded) {
        state_.store(kPassed);
        return;
      }
    } else {
      // Nine good runs and one bad one start again from 0.
      passes = 0;
    }
    setText(port.resultText());
    if (pause(kRunPauseUs)) return;
  }
}

QNTastr R7STparallel::status() {
  const int state = state_.load();
  if (state == kNotRunning) return "Not running";
  if (state != kRunning && state != kCpldError) return "OK";
  QNTastrs s;
  s << (state == kRunning ? "Bit status: " : "CPLDerr: ");
  textLock_.lock();
  s << text_.text();
  textLock_.release();
  return QNTastr(s.text());
}
