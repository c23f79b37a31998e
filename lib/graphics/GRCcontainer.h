// A list of positioned drawables drawn in order relative to one origin; it may own them.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GRCdrawable.h"

class GRCcontainer : public GRCdrawable {
 public:
  GRCcontainer(bool ownsItems, int32_t growthStep) : owns_(ownsItems), step_(growthStep) {}
  GRCcontainer(const GRCcontainer&) = delete;
  GRCcontainer& operator=(const GRCcontainer&) = delete;
  ~GRCcontainer() override;

  // A null item is ignored; a full table grows first. With a growth step below 1 a full
  // table has no room and the item is not added (nor taken over).
  void add(GRCdrawPos* item);
  void grow();
  // Each item at origin + its own position; no hook of its own.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  GRCdrawPos* item(int32_t index) const { return items_[index]; }

 private:
  std::unique_ptr<GRCdrawPos*[]> items_;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  bool owns_;
  int32_t step_;
};
