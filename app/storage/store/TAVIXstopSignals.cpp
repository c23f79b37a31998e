/*
 * Turns a caught stop signal into the end of the select loop: the constructor registers the
 * descriptor, and onReceive takes the waiting signals and stops the link.
 */
#include "TAVIXstopSignals.h"

#include <string>

#include "QNFTlib/select/QNTselFDSET.h"
#include "TAVIXclient.h"
#include "app/common/IPClogger.h"
#include "app/common/MyStopSignals.h"

TAVIXstopSignals::TAVIXstopSignals(QNTselFDSET& loop, TAVIXclient& link, IPClogger& log)
    : link_(link), log_(log) {
  MyStopSignals::catchSignals();
  if (descriptor() >= 0) loop.addRcv(this, descriptor());
}

int TAVIXstopSignals::descriptor() const { return MyStopSignals::descriptor(); }

bool TAVIXstopSignals::onReceive(int64_t) {
  unsigned char signals[16];
  const int n = MyStopSignals::take(signals, sizeof signals);
  // Signals that come after the link has ended are taken but not logged again.
  if (n <= 0 || link_.terminated()) return true;
  log_.logLine(1, std::string("Got ") + MyStopSignals::name(signals[0]) +
                      ": writing pending changes and ending");
  link_.stop();
  return true;
}
