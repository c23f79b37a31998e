// The hub's shutdown from outside and its deadline: SIGTERM and SIGINT become the same
// shutdown request as a client's message 1, and once the hub shuts down a timer of its
// own ends the wait for the clients when the grace time is over, whatever the
// five-second pass does. The signals are the process's stop signals (MyStopSignals),
// which stay caught once caught. One object per process. Not for other signals.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselTim.h"

class MyServer;

class MyShutdownWatch : public QNTselRcv, public QNTselTim {
 public:
  MyShutdownWatch(MyServer& server, int64_t graceUs);

  // The descriptor that turns readable when a signal came; -1 when none could be made.
  int descriptor() const;

  // Called after every loop step: puts the timer on the end of the grace time of the
  // shutdown in progress.
  void followShutdown();

  bool onReceive(int64_t now) override;
  int64_t onTimer(int64_t now) override;

 private:
  MyServer& server_;
  int64_t graceUs_;
  uint64_t armedFor_ = 0;
};
