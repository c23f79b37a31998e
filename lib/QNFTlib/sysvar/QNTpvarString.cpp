/*
 * Stores the validator's result even when it differs from the request; the base's return value
 * counts only when no validator is set.
 */
#include "QNFTlib/sysvar/QNTpvarString.h"

#include <utility>

#include "QNFTlib/sysvar/QNTsvarErrors.h"

int QNTpvarString::set(const QNTastr& value) {
  if (!validator_) return QNTsvarString::set(value);
  const QNTastr checked = validator_(value);
  QNTsvarString::set(checked);
  return checked.equals(value) ? 0 : QNNsvarError::kCorrected;
}

void QNTpvarString::setValidator(Validator validator) { validator_ = std::move(validator); }
