// One receive-statistics report of an audio stream as a core-link message carries it
// (cumulative frames, lost, dropped and concealed frames, buffer fill), with the time
// it was decoded. Not the comparison of two reports: see QNTrxStatsDiff.
#pragma once

#include <cstdint>
#include <cstdio>

class QNTprint;
class QNTudpcommMsg;

class QNTrxStats {
 public:
  // Reads the eight 32-bit items after the message code (the first is skipped: lost,
  // buffered, dropped, concealed, frames, aux, minBuffered) and sets the time. An item
  // the message lacks leaves its field as it was.
  QNTudpcommMsg& decode(QNTudpcommMsg& msg, int64_t timeUs);
  // "RAW: nfr=... conc=... drop=... lost=... buffd=... minbuf=..." and the newline.
  void print(QNTprint& p) const;
  void print(FILE* stream) const;

  int64_t time = 0;
  int32_t frames = 0;
  int32_t spare = 0;
  int32_t lost = 0;
  int32_t buffered = 0;
  int32_t dropped = 0;
  int32_t concealed = 0;
  int32_t aux = 0;
  int32_t minBuffered = 0;
};
