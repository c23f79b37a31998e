/*
 * Copies a text and notes a change only when it differs.
 */
#include "QNFTlib/sysvar/QNTsvarString.h"

int QNTsvarString::set(const QNTastr& value) {
  if (value.equals(value_)) return 0;
  value_ = static_cast<const QNTastrc&>(value);
  noteChange();
  return 0;
}
