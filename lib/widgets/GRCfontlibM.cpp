/*
 * Looks fonts up by linear search in a caller's table, which must stay alive while it is set.
 * setTable counts the entries once, and both lookups stay within that count.
 */
#include "widgets/GRCfontlibM.h"

#include <cstring>

void GRCfontlibM::setTable(const Entry* table) {
  table_ = table;
  count_ = 0;
  if (table_ == nullptr) return;
  while (table_[count_].data != nullptr) ++count_;
}

const uint8_t* GRCfontlibM::findByName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < count_; ++i) {
    if (table_[i].name != nullptr && std::strcmp(table_[i].name, name) == 0) return table_[i].data;
  }
  return nullptr;
}

const uint8_t* GRCfontlibM::findByIndex(int index, const char** name) const {
  if (index < 0 || index >= count_) return nullptr;
  // Left untouched when the index is out of range.
  if (name != nullptr) *name = table_[index].name;
  return table_[index].data;
}
