/*
 * Converts between the variable's 32-bit value and dotted text, parsing into a local so that
 * refused text changes nothing.
 */
#include "app/common/QNTvarIP.h"

#include "QNFTlib/net/QNTipAddr.h"

QNTastr QNTvarIP::getText() const {
  char buffer[kQNTaddrTextSize];
  return QNTastr(QNTipv4ToText(get(), buffer));
}

int QNTvarIP::setText(const QNTastrc& text) {
  uint32_t address = 0;
  if (QNTparseDottedQuad(text.text(), &address) != 1) return 0;
  setValue(address);
  return 1;
}
