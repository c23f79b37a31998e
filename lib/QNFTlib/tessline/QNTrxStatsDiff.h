// Keeps the last accepted receive-statistics report and the change to the newest
// plausible one. Not a filter of streams: one object follows one stream.
#pragma once

#include "QNFTlib/tessline/QNTrxStats.h"
#include "QNFTlib/tessline/QNTrxStatsDelta.h"

class QNTrxStatsDiff {
 public:
  static constexpr int64_t kMaxIntervalUs = 20000000;
  static constexpr int32_t kMaxFrames = 1000;

  // The first report after a clear is only stored (false). Later ones are accepted
  // (true) when they are newer by at most 20 s, with 0..1000 more frames and no more
  // new lost, dropped or concealed frames than new frames; a refused one changes
  // nothing.
  bool update(const QNTrxStats& report);
  void clear();

  QNTrxStats last;
  QNTrxStatsDelta delta;
};
