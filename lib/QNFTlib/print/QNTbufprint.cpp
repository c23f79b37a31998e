/*
 * Hands the caller's array to an embedded device that passes nothing on, so overflowing text is
 * cut.
 */
#include "QNFTlib/print/QNTbufprint.h"

QNTbufprint::QNTbufprint(char* buf, int size) : device_(buf, size, nullptr, false) {
  setOutput(&device_);
}

QNTprint& QNTbufprint::setLevel(int pos) {
  device_.seek(pos);
  return *this;
}
