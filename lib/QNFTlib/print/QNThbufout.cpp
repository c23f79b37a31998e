/*
 * Builds the base device without a buffer, then lends it one allocated here, since members are
 * constructed after the base.
 */
#include "QNFTlib/print/QNThbufout.h"

#include <new>

QNThbufout::QNThbufout(int size, QNTout* downstream, bool autoFlush)
    : QNTbufoutkrnl(downstream, autoFlush) {
  if (size < 3) return;
  owned_.reset(new (std::nothrow) char[static_cast<size_t>(size)]);
  setBuffer(owned_.get(), size);
}
