/*
 * Cuts form text before handing it to setValue, and never refuses it.
 */
#include "app/common/QNTvarStr16.h"

int QNTvarStr16::setText(const QNTastrc& text) {
  setValue(text.length() > kMaxLength ? QNTastr::left(text, kMaxLength) : QNTastr(text));
  return 1;
}
