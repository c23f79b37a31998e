/*
 * Keeps item pointers in a table that grows by a fixed step, and draws them in insertion order, so
 * later items cover earlier ones.
 */
#include "graphics/GRCcontainer.h"

#include <algorithm>

#include "graphics/GRCdisplay.h"

GRCcontainer::~GRCcontainer() {
  if (!owns_) return;
  for (int32_t i = 0; i < count_; ++i) delete items_[i];
}

void GRCcontainer::add(GRCdrawPos* item) {
  if (item == nullptr) return;
  if (count_ >= capacity_) grow();
  if (count_ >= capacity_) return;
  items_[count_++] = item;
}

void GRCcontainer::grow() {
  if (step_ < 1) return;
  const int32_t capacity = capacity_ + step_;
  auto items = std::make_unique<GRCdrawPos*[]>(size_t(capacity));
  // The old pointers must be copied before the move below frees their table.
  std::copy_n(items_.get(), count_, items.get());
  items_ = std::move(items);
  capacity_ = capacity;
}

void GRCcontainer::draw(GRCdisplay& display, const GRCpoint& origin) {
  // Calling the item's draw directly means afterDraw does not run between items.
  for (int32_t i = 0; i < count_; ++i) items_[i]->draw(display, origin + items_[i]->position());
}
