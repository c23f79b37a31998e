#include "QNFTlib/time/QNNs64Ufmt.h"

#include "QNFTlib/time/QNTutcformat.h"

namespace QNNs64 {

namespace {
const char kTimeFormatKind = 0;
}  // namespace

const void* Ufmt::kind() { return &kTimeFormatKind; }

QNTmodifierUserData* Ufmt::update(QNTmodifierUserData* existing) const {
  // Records of this kind are only ever created here, so the id identifies the type.
  auto* format = existing ? static_cast<QNTutcformat*>(existing) : new QNTutcformat;
  if (flags != 0) format->flags = (format->flags & ~mask) | flags;
  if (digits >= 0) format->fracDigits = static_cast<uint8_t>(digits);
  return format;
}

}  // namespace QNNs64
