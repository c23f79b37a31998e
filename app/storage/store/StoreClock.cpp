/*
 * Builds the default StoreClock from a captureless lambda over QNFtickUs.
 */
#include "StoreClock.h"

#include "QNFTlib/base/QNFtickUs.h"

StoreClock tickClock() {
  return [] { return QNFtickUs(); };
}
