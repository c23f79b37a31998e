/*
 * Keeps heap records in a growing pointer array and answers lookups by scanning it in insertion
 * order, so the first duplicate wins.
 */
#include "QNFTlib/strings/QNTidTextTable.h"

#include <cstring>
#include <strings.h>

QNTidTextTable::~QNTidTextTable() {
  // Level 2 frees the records and the array, level 1 the array alone; the texts stay the caller's.
  if (ownership_ >= 2) {
    for (int i = 0; i < count_; ++i) delete items_[i];
  }
  if (ownership_ >= 1) delete[] items_;
}

void QNTidTextTable::grow() {
  const int32_t capacity =
      growth_ > 0 ? capacity_ + growth_ : (capacity_ == 0 ? -growth_ : capacity_ * 2);
  Record** items = new Record*[capacity]();
  for (int i = 0; i < count_; ++i) items[i] = items_[i];
  delete[] items_;
  items_ = items;
  capacity_ = capacity;
}

void QNTidTextTable::add(const char* text, int32_t value) {
  // One slot is kept for the closing null pointer, so 20 slots hold 19 records and the twentieth
  // add grows the array to 40.
  if (count_ + 1 >= capacity_) grow();
  items_[count_++] = new Record{text, value};
  items_[count_] = nullptr;
}

const char* QNTidTextTable::text(int value, const char* dflt) const {
  for (int i = 0; i < count_; ++i) {
    if (items_[i]->value == value) return items_[i]->text;
  }
  return dflt;
}

int QNTidTextTable::valueOf(const char* text, bool caseSensitive, int dflt) const {
  if (text == nullptr) return dflt;
  for (int i = 0; i < count_; ++i) {
    const char* candidate = items_[i]->text;
    if ((caseSensitive ? std::strcmp(candidate, text) : strcasecmp(candidate, text)) == 0)
      return items_[i]->value;
  }
  return dflt;
}
