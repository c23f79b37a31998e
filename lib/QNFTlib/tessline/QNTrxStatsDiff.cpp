/*
 * Turns cumulative receive reports into differences: a report is measured against the last stored
 * one, and only a plausible one replaces the difference and that base.
 */
#include "QNFTlib/tessline/QNTrxStatsDiff.h"

namespace {
bool within(int64_t v, int64_t limit) { return v >= 0 && v <= limit; }
}  // namespace

void QNTrxStatsDiff::clear() {
  delta.clear();
  // A zero time alone marks "no report yet"; the old counters may stay.
  last.time = 0;
}

bool QNTrxStatsDiff::update(const QNTrxStats& r) {
  const QNTrxStats& p = last;
  if (p.time == 0) {
    last = r;
    return false;
  }
  const int64_t interval = r.time - p.time;
  const int64_t frames = int64_t{r.frames} - p.frames;
  const int64_t lost = int64_t{r.lost} - p.lost;
  const int64_t dropped = int64_t{r.dropped} - p.dropped;
  const int64_t concealed = int64_t{r.concealed} - p.concealed;
  // frames is checked first because it bounds the other three: 250 new frames with 251 lost are
  // refused.
  if (r.time <= p.time || interval > kMaxIntervalUs || !within(frames, kMaxFrames) ||
      !within(lost, frames) || !within(dropped, frames) || !within(concealed, frames)) {
    return false;
  }
  delta.intervalUs = interval;
  delta.time = r.time;
  delta.frames = static_cast<int32_t>(frames);
  delta.lost = static_cast<int32_t>(lost);
  delta.dropped = static_cast<int32_t>(dropped);
  delta.concealed = static_cast<int32_t>(concealed);
  delta.buffered = r.buffered - r.minBuffered;
  delta.aux = r.aux;
  delta.minBuffered = r.minBuffered;
  last = r;
  return true;
}
