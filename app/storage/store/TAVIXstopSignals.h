// SIGTERM and SIGINT for the configuration store: either ends the select loop as the
// hub's termination packet does, so the store's end writes what is pending (record,
// network files, phonebook) before the process exits. The process's stop signals
// (MyStopSignals) only write a byte to a pipe that the loop watches; the work happens in
// the loop's thread. Once caught the signals stay caught, so a second one (Ctrl-C, then
// the run script's SIGTERM) cannot cut the final writes short. One object per process.
// Not for other signals.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselRcv.h"

class IPClogger;
class QNTselFDSET;
class TAVIXclient;

class TAVIXstopSignals : public QNTselRcv {
 public:
  // Catches the signals and watches its pipe on the loop.
  TAVIXstopSignals(QNTselFDSET& loop, TAVIXclient& link, IPClogger& log);

  // The descriptor that turns readable when a signal came; -1 when none could be made.
  int descriptor() const;
  bool onReceive(int64_t now) override;

 private:
  TAVIXclient& link_;
  IPClogger& log_;
};
