/*
 * Narrows lo..hi to the last index that may still test false, then tests it.
 */
#include "QNFTlib/containers/QNTbisecIndex.h"

int QNTbisecIndex::find(int n) {
  if (n < 1) return 0;
  int lo = 0;
  int hi = n - 1;
  while (lo < hi) {
    // Rounding up keeps mid above lo, so lo = mid always shrinks the range.
    const int mid = lo + (hi - lo + 1) / 2;
    if (test(mid)) {
      hi = mid - 1;
    } else {
      lo = mid;
    }
  }
  return test(lo) ? lo : lo + 1;
}
