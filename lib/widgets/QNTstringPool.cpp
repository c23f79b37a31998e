/*
 * Keeps pool entries sorted as they are added and finds them by binary search. Both constructors
 * feed addEntry, which inserts where upperBound points; lookup starts from the same bound and
 * walks down through one id. The text list is separate: set counts the items once, and item and
 * find rely on that count.
 */
#include "widgets/QNTstringPool.h"

#include <cstring>

#include "QNFTlib/strings/QNTastrc.h"

QNTstringPool::QNTstringPool(const IdText* table) {
  for (const IdText* p = table; p != nullptr && p->text != nullptr; ++p) {
    addEntry({p->id, 0, p->text});
  }
}

QNTstringPool::QNTstringPool(const SD* table) {
  for (const SD* p = table; p != nullptr && p->text != nullptr; ++p) addEntry(*p);
}

void QNTstringPool::addEntry(const SD& entry) {
  // Inserting makes a shared element block private first.
  insert(entry, upperBound(entry.id, entry.subId));
}

int QNTstringPool::upperBound(int32_t id, int32_t subId) const {
  const CompSDrec order;
  const SD key{id, subId, nullptr};
  int lo = 0;
  int hi = count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    // Going left only when the key is strictly less puts a new entry behind its equals, which
    // keeps them in adding order.
    if (order.less(key, *at(mid))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

const char* QNTstringPool::lookup(int32_t id, int32_t subId) const {
  // Walked iteratively: the fall-back asks once more with the default id.
  for (int32_t wanted = id;; wanted = defaultId) {
    const SD* lowest = nullptr;
    // With sub-ids 0, 2 and 5 stored, asking for 3 starts at 2 and ends with lowest at 0; asking
    // for -1 finds nothing under this id and turns to defaultId.
    for (int i = upperBound(wanted, subId) - 1; i >= 0 && at(i)->id == wanted; --i) {
      // Of equal keys the one added last is met first and wins.
      if (at(i)->subId == subId) return at(i)->text;
      lowest = at(i);
    }
    if (lowest != nullptr) return lowest->text;
    if (wanted == defaultId) return nullptr;
  }
}

void QNTtextList::set(const char* const* texts) {
  items_ = texts;
  count_ = 0;
  while (texts != nullptr && texts[count_] != nullptr) ++count_;
}

const char* QNTtextList::item(int32_t n, const char* fallback) const {
  return isValid(n) ? items_[n] : fallback;
}

int32_t QNTtextList::find(const char* text, bool ignoreCase) const {
  if (text == nullptr) return -1;
  const QNTastrc wanted(text);
  for (int32_t i = 0; i < count_; ++i) {
    const QNTastrc candidate(items_[i]);
    const bool same =
        ignoreCase ? candidate.compare(wanted, false) == 0 : std::strcmp(items_[i], text) == 0;
    if (same) return i;
  }
  return -1;
}
