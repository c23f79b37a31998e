// SIGTERM and SIGINT as a request to end, for every long-running process: the handler
// only notes the request and makes a pipe readable, and each program's own loop watches
// that pipe through a MyStopWatch and ends as when its peer closed, so the program
// detaches, removes what it made and exits as on any orderly end. Once caught, the
// signals stay caught until the process ends: a second one (Ctrl-C, then a script's
// SIGTERM) cannot cut the end short. Not for other signals.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselectHolder.h"
#include "QNFTlib/select/QNTselectable.h"

namespace MyStopSignals {

// Catches both signals for the whole process; later calls do nothing.
void catchSignals();
// True once either signal came.
bool requested();
// The number of the first signal that came, 0 before.
int firstSignal();
// "SIGTERM", "SIGINT" (or "a signal") for a signal number.
const char* name(int number);
// Readable while signals came that take() has not read yet; -1 before catchSignals or
// when no pipe could be made. A loop that watches it wakes at the next signal even when
// it came just before the wait.
int descriptor();
// Reads the numbers of the signals that came since the last call (at most size of them,
// in order): their count.
int take(unsigned char* numbers, int size);

}  // namespace MyStopSignals

// The stop pipe as a participant of each of the process loops: a watch that wakes the
// wait and reads the pipe, so the loop's own stop rule (which asks
// MyStopSignals::requested()) ends it.
class MyStopWatch : public QNTselRcv, public QNTselectable, public QNTselectHolder {
 public:
  // Catches the signals (MyStopSignals::catchSignals) if nothing did yet.
  MyStopWatch();
  ~MyStopWatch() override = default;

  // QNTselFDSET: registers on the loop; false when there is no pipe.
  bool watchOn(QNTselFDSET& loop);
  bool onReceive(int64_t now) override;
  // QNTselectableSet.
  int descriptor() override { return MyStopSignals::descriptor(); }
  int onReadable() override;
  // QNTselectSet.
  void addToSelect(QNTselectSet& set, int64_t nowUs) override;
  void onSelect(int event, uint32_t userWord, int64_t nowUs) override;
};
