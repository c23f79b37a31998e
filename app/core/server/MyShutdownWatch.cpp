/*
 * Passes stop signals to the server, up to 16 per call, and sets a timer so that the loop wakes
 * when the grace time ends.
 */
#include "MyShutdownWatch.h"

#include "MyServer.h"
#include "app/common/MyStopSignals.h"

MyShutdownWatch::MyShutdownWatch(MyServer& server, int64_t graceUs)
    : server_(server), graceUs_(graceUs) {
  MyStopSignals::catchSignals();
}

int MyShutdownWatch::descriptor() const { return MyStopSignals::descriptor(); }

bool MyShutdownWatch::onReceive(int64_t) {
  unsigned char signals[16];
  const int n = MyStopSignals::take(signals, sizeof signals);
  for (int i = 0; i < n; ++i) server_.onShutdownSignal(signals[i]);
  followShutdown();
  return true;
}

void MyShutdownWatch::followShutdown() {
  if (server_.shutdownState() == 0 || graceUs_ <= 0) return;
  const uint64_t end = server_.shutdownTime() + static_cast<uint64_t>(graceUs_);
  // Sets the timer only when the end changes: a shutdown at 5,000,000 with 3,000,000 of grace arms
  // 8,000,000 once, however many steps follow.
  if (end == armedFor_) return;
  armedFor_ = end;
  setDeadline(static_cast<int64_t>(end));
}

// Nothing to do here: the loop step that this timer ends checks the shutdown.
int64_t MyShutdownWatch::onTimer(int64_t) { return 0; }
