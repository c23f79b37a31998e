#include "renewer/update/QNTvknSwStatePT.h"

void QNTvknSwStatePT::lock(bool on) {
  // Only the holder releases; a failure here is a misuse that ends the process.
  (void)mutex_.setLocked(on);
}
