/*
 * Takes the prefixes from the build setting as the array's initialiser and tries each against an
 * address.
 */
#include "app/common/MakerOui.h"

#ifndef QN_MAKER_OUIS
#error "QN_MAKER_OUIS is set by the build"
#endif

const uint32_t kMakerOuis[kMakerOuiCount] = {QN_MAKER_OUIS};

bool hasMakerOui(const QNTmacAddr& address) {
  for (uint32_t prefix : kMakerOuis) {
    if (address.matchesOui(prefix)) return true;
  }
  return false;
}
