/*
 * The thread polls both links and publishes them as bits in an atomic, which status() reads
 * without making a query itself. One bad check returns the count to 0, and a stop leaves the state
 * at kRunning.
 */
#include "proofrun/hwtest/R7STethernet.h"

#include "QNFTlib/net/QNTnetIfc.h"
#include "QNFTlib/print/QNTastrs.h"

R7STethernet::R7STethernet() { thread_.point(this, &R7STethernet::body); }

void R7STethernet::body() {
  state_.store(kRunning);
  QNTnetIfc interfaces;
  int count = 0;
  for (;;) {
    // A failed query counts as no link.
    const bool lan = interfaces.linkUp(kLanPort) == 1;
    const bool wan = interfaces.linkUp(kWanPort) == 1;
    linkBits_.store((lan ? kLanLink : 0) | (wan ? kWanLink : 0));
    if (lan && wan) {
      // Twenty good checks have 19 pauses between them, so the shortest pass takes about 9.5
      // seconds.
      if (++count >= kChecksNeeded) {
        state_.store(kPassed);
        return;
      }
    } else {
      count = 0;
    }
    if (pause(kCheckPauseUs)) return;
  }
}

QNTastr R7STethernet::status() {
  const int state = state_.load();
  if (state == kNotRunning) return "Not running";
  if (state != kRunning) return "OK";
  const uint32_t bits = linkBits_.load();
  QNTastrs s;
  s << "LAN" << ((bits & kLanLink) != 0 ? "-ok" : "-??") << "   WAN"
    << ((bits & kWanLink) != 0 ? "-ok" : "-??");
  return QNTastr(s.text());
}
