// The changed rectangles of a display since the list was last cleared: a few slots into
// which new rectangles are merged when uniting them wastes little area. The display
// writer walks them (rewind, next until false, clear) to send only what changed. Not a
// region algebra: slots may overlap and may reach outside the display; whoever consumes
// them cuts them to the display.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GRCrect.h"

class GRCdirtyList {
 public:
  struct Slot {
    GRCrect rect;
    bool used = false;
  };

  GRCdirtyList() { reset(10, 10, 0); }

  // slotCount unused slots (0: a list that ignores every addition).
  void reset(int32_t slotCount, int32_t threshold, int32_t collapseFactor);
  void clear();
  void add(const GRCrect& r);
  void merge(const GRCrect& r);
  void setWhole(const GRCpoint& size);
  GRCrect bounds() const;
  bool intersects(const GRCrect& r) const;
  int32_t area() const;
  void rewind();
  bool next(GRCrect& r);

  bool isEmpty() const { return !nonEmpty_; }
  int32_t slotCount() const { return count_; }
  const Slot& slot(int32_t index) const { return slots_[index]; }
  int32_t threshold() const { return threshold_; }
  int32_t collapseFactor() const { return factor_; }
  int32_t cursor() const { return cursor_; }

 private:
  static int32_t gain(const GRCrect& r, const GRCrect& e);

  int32_t cursor_ = 0;
  int32_t count_ = 0;
  bool nonEmpty_ = false;
  int32_t threshold_ = 10;
  int32_t factor_ = 0;
  std::unique_ptr<Slot[]> slots_;
};
