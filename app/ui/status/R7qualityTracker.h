// The connection quality of one direction of a call, from the successive quality records
// of its reporter: a buffer level and a quality level for two meters of the status
// window. Counters come from other processes and may wrap: every difference is taken
// modulo 2^32 and read as signed.
#pragma once

#include <cstdint>
#include <optional>

// One quality record as the core link builds it: w0 the time base of the reporter, w1..w5
// its counters, w6 the receive rate (the decoder's record only), w7 the buffer target,
// and the time the record arrived.
struct R7qualityRecord {
  uint32_t values[8] = {};
  uint64_t received = 0;
};

class QualityTracker {
 public:
  // Records in a row that did not advance and still keep the meters.
  static constexpr uint32_t kStaleKept = 4;
  // Buffer units that empty the buffer meter.
  static constexpr double kBufferSpan = 20.0;
  // Quality lost per error counted per unit of the time base.
  static constexpr double kErrorWeight = 3.0;

  struct Levels {
    double buffer = 0;
    double quality = 0;
  };

  // The meters' new levels, or nothing when they keep theirs.
  std::optional<Levels> update(const R7qualityRecord& record);

  const R7qualityRecord& last() const { return last_; }
  uint32_t staleCount() const { return stale_; }

 private:
  R7qualityRecord last_;
  uint32_t stale_ = 0;
};
