/*
 * Keeps a bounded, approximate set of changed rectangles. The first addition is stored directly, a
 * one-slot list just widens its slot, and otherwise merge absorbs the rectangle, gives it a slot
 * or unites it with another by the share of area wasted. Before a walk, rewind may collapse all
 * slots into one. The nonEmpty_ flag, not the slots, makes the next addition start again at slot
 * 0.
 */
#include "graphics/GRCdirtyList.h"

#include <climits>

namespace {

int32_t areaOf(const GRCrect& r) { return grcWrap(int64_t{r.w} * r.h); }

}  // namespace

void GRCdirtyList::reset(int32_t slotCount, int32_t threshold, int32_t collapseFactor) {
  count_ = slotCount > 0 ? slotCount : 0;
  slots_ = std::make_unique<Slot[]>(count_);
  cursor_ = 0;
  threshold_ = threshold;
  factor_ = collapseFactor;
  nonEmpty_ = false;
}

void GRCdirtyList::clear() {
  // The cursor is left alone, so a new walk has to begin with rewind.
  for (int32_t i = 0; i < count_; ++i) slots_[i].used = false;
  nonEmpty_ = false;
}

void GRCdirtyList::add(const GRCrect& r) {
  if (!nonEmpty_) {
    // Set even for an empty rectangle or a list without slots: it means something was added, not
    // that area changed.
    nonEmpty_ = true;
    if (count_ > 0) slots_[0] = {r, true};
    return;
  }
  if (count_ == 1) {
    Slot& s = slots_[0];
    if (!r.isEmpty()) {
      if (s.rect.isEmpty()) {
        s.rect = r;
      } else {
        s.rect.bound(r);
      }
    }
    s.used = true;
    return;
  }
  merge(r);
}

// Percent of the summed areas that uniting r and e saves (negative: wastes). Two
// rectangles without area save nothing and waste nothing: 0, as for an empty r against
// any slot.
int32_t GRCdirtyList::gain(const GRCrect& r, const GRCrect& e) {
  const int32_t a = areaOf(r);
  const int32_t b = areaOf(e);
  int32_t u;
  if (r.isEmpty()) {
    u = b;
  } else if (e.isEmpty()) {
    u = a;
  } else {
    GRCrect both = r;
    u = areaOf(both.bound(e));
  }
  const int64_t sum = int64_t{a} + b;
  if (sum == 0) return 0;
  // Two touching 10 x 10 boxes give (200 - 200) * 100 / 200 = 0; with 10 columns between them the
  // union is 300 and the gain -50.
  return grcWrap((sum - u) * 100 / sum);
}

void GRCdirtyList::merge(const GRCrect& r) {
  int32_t freeSlot = -1;
  int32_t best = -1;
  int32_t bestGain = -INT32_MAX;
  for (int32_t i = 0; i < count_; ++i) {
    Slot& e = slots_[i];
    if (!e.used) {
      // The search goes on, since a later slot may already contain r.
      freeSlot = i;
      continue;
    }
    if (r.isInside(e.rect)) return;
    if (e.rect.isInside(r)) {
      e.rect = r;
      return;
    }
    const int32_t g = gain(r, e.rect);
    if (g > bestGain) {
      bestGain = g;
      best = i;
    }
  }
  // Reached when no slot is in use, as in a list of no slots.
  if (best < 0) return;
  // With a threshold of 10, a loss above 10 percent takes a free slot; when none is free, r is
  // united with the best slot whatever the loss.
  if (freeSlot >= 0 && bestGain < -threshold_) {
    slots_[freeSlot] = {r, true};
    return;
  }
  if (r.isEmpty()) return;
  GRCrect& target = slots_[best].rect;
  if (target.isEmpty()) {
    target = r;
  } else {
    target.bound(r);
  }
}

void GRCdirtyList::setWhole(const GRCpoint& size) {
  clear();
  nonEmpty_ = true;
  if (count_ > 0) slots_[0] = {GRCrect(0, 0, size.x, size.y), true};
}

GRCrect GRCdirtyList::bounds() const {
  GRCrect all;
  for (int32_t i = 0; i < count_; ++i) {
    if (slots_[i].used) all.unite(slots_[i].rect);
  }
  return all;
}

bool GRCdirtyList::intersects(const GRCrect& r) const {
  if (r.isEmpty()) return false;
  for (int32_t i = 0; i < count_; ++i) {
    if (slots_[i].used && slots_[i].rect.overlaps(r)) return true;
  }
  return false;
}

int32_t GRCdirtyList::area() const {
  int64_t sum = 0;
  for (int32_t i = 0; i < count_; ++i) {
    if (slots_[i].used) sum += areaOf(slots_[i].rect);
  }
  return grcWrap(sum);
}

void GRCdirtyList::rewind() {
  cursor_ = 0;
  if (!nonEmpty_ || count_ < 2) return;
  GRCrect all;
  int64_t sum = 0;
  int64_t n = 0;
  for (int32_t i = 0; i < count_; ++i) {
    if (!slots_[i].used) continue;
    all.unite(slots_[i].rect);
    sum += areaOf(slots_[i].rect);
    ++n;
  }
  // The slots collapse when their bounds exceed the summed areas by less than factor_ per slot:
  // three slots with a factor of 5 may waste up to 14 pixels.
  if (n < 2 || int64_t{areaOf(all)} - grcWrap(sum) >= n * factor_) return;
  clear();
  nonEmpty_ = true;
  slots_[0] = {all, true};
}

bool GRCdirtyList::next(GRCrect& r) {
  while (cursor_ < count_) {
    const Slot& s = slots_[cursor_++];
    if (s.used) {
      r = s.rect;
      return true;
    }
  }
  // At the end of the walk r keeps its previous value.
  return false;
}
