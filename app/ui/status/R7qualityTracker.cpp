/*
 * Turns the differences between a record and the one before it into two meter levels.
 */
#include "app/ui/status/R7qualityTracker.h"

namespace {

// a - b modulo 2^32, as a signed value.
int32_t since(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // namespace

std::optional<QualityTracker::Levels> QualityTracker::update(const R7qualityRecord& n) {
  const R7qualityRecord s = last_;
  // Stored even when the record is rejected, so after a counter restart the next one is measured
  // from the new values.
  last_ = n;
  if (s.received == 0) return Levels{};
  const int32_t dt = since(n.values[0], s.values[0]);
  if (dt <= 0) {
    if (stale_ >= kStaleKept) return Levels{};
    ++stale_;
    return std::nullopt;
  }
  const int32_t errors[3] = {since(n.values[2], s.values[2]), since(n.values[4], s.values[4]),
                             since(n.values[5], s.values[5])};
  for (int32_t e : errors) {
    if (e < 0) return Levels{};
  }
  stale_ = 0;
  const double x = kErrorWeight / dt;
  Levels levels;
  levels.buffer = 1.0 - since(n.values[3], n.values[7]) / kBufferSpan;
  // With dt 100 and 2 errors in all, x is 0.03 and the quality 0.94.
  levels.quality = 1.0 - x * errors[0] - x * errors[1] - x * errors[2];
  return levels;
}
