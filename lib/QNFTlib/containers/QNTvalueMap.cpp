/*
 * Scans the pairs from the front in either direction of lookup; a null table or non-positive count
 * scans nothing and yields the fallback.
 */
#include "QNFTlib/containers/QNTvalueMap.h"

int32_t QNTvalueMap::lookup(int32_t key, int32_t fallback) const {
  for (int i = 0; i < count(); ++i) {
    if (pairs_[i].key == key) return pairs_[i].value;
  }
  return fallback;
}

int32_t QNTvalueMap::reverseLookup(int32_t value, int32_t fallback) const {
  for (int i = 0; i < count(); ++i) {
    if (pairs_[i].value == value) return pairs_[i].key;
  }
  return fallback;
}
