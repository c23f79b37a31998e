// The change between two accepted receive-statistics reports and the loss percentage
// it gives. Not a report itself: see QNTrxStats.
#pragma once

#include <cstdint>
#include <cstdio>

class QNTprint;

class QNTrxStatsDelta {
 public:
  // 100 for no frames over a positive interval, 0 for no interval; else
  // (lost + dropped + concealed) x 100 / frames.
  int lossPercent() const;
  void clear() { *this = QNTrxStatsDelta(); }
  // "DIFF: dfr=... lost=... drop=... conc=... buffd=..." and the newline.
  void print(QNTprint& p) const;
  void print(FILE* stream) const;

  int64_t intervalUs = 0;
  int64_t time = 0;
  int32_t frames = 0;
  int32_t lost = 0;
  int32_t dropped = 0;
  int32_t concealed = 0;
  int32_t buffered = 0;
  int32_t aux = 0;
  int32_t minBuffered = 0;
};
