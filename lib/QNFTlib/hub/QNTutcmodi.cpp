/*
 * Changes and applies the time format a printer carries as user data. A manipulator's update edits
 * the record kept under key(), and QNFprintUtc looks up the same record to render a time. The
 * process-wide tick offset decides which half of the flags applies.
 */
#include "QNFTlib/hub/QNTutcmodi.h"

#include <atomic>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/hub/UTCformat.h"
#include "QNFTlib/hub/formatUtcDateTime.h"
#include "QNFTlib/print/QNTprint.h"

namespace {
// Only the address counts, as a key unique within the process.
const char kUtcFormatKey = 0;
std::atomic<int64_t> gTickOffset{0};
constexpr int16_t kKeep = -1;
}  // namespace

// Each mask clears the choices its flag replaces and leaves the rest. From the default 16,
// QNmDateYMD gives 3, and QNmTimeHMS then gives 11, a date with a time.
const QNTutcmodi QNmDateMDY(1, 0x13, kKeep);
const QNTutcmodi QNmDateDMY(2, 0x13, kKeep);
const QNTutcmodi QNmDateYMD(3, 0x13, kKeep);
const QNTutcmodi QNmTimeHM(4, 0x1C, kKeep);
const QNTutcmodi QNmTimeMS(12, 0x1C, kKeep);
const QNTutcmodi QNmTimeHMS0(8, 0x1C, 0);
const QNTutcmodi QNmTimeHMS(8, 0x1C, kKeep);
const QNTutcmodi QNmDurSec(16, 0x1F, kKeep);
const QNTutcmodi QNmDurSec6(16, 0x1F, 6);
const QNTutcmodi QNmDurMS(17, 0x1F, kKeep);
const QNTutcmodi QNmDurHMS(18, 0x1F, kKeep);
const QNTutcmodi QNmDurDHMS(19, 0x1F, kKeep);
const QNTutcmodi QNmTimeBlink(32, 32, kKeep);
const QNTutcmodi QNmYear2(64, 64, kKeep);
const QNTutcmodi QNmNoZero(128, 128, kKeep);
const QNTutcmodi QNm12h(256, 256, kKeep);
const QNTutcmodi QNmNoFrac(0);
// The high half 0x0B is year-month-day with seconds, the low half 0x13 a duration.
const QNTutcmodi QNmAutoTime(0x000B, 0x001F, 0, 0x0013, 0x001F, 0);

const void* QNTutcmodi::key() { return &kUtcFormatKey; }

QNTmodifierUserData* QNTutcmodi::update(QNTmodifierUserData* existing) const {
  // Records under this key are only ever created here, so the key identifies the type.
  auto* format = existing != nullptr ? static_cast<UTCformat*>(existing) : new UTCformat;
  if (set_ != 0) format->flags = (format->flags & ~mask_) | set_;
  if (digits_ >= 0) format->digits = static_cast<uint8_t>(digits_);
  if (altDigits_ >= 0) format->altDigits = static_cast<uint8_t>(altDigits_);
  return format;
}

QNTprint& QNFprintUtc(QNTprint& p, QNTti64 t) {
  char text[QNNutcText::kBufferSize];
  const auto* format = static_cast<const UTCformat*>(p.findUserData(QNTutcmodi::key()));
  if (format == nullptr)
    return p << formatUtcDateTime(t, text, UTCformat::kDefaultFlags, UTCformat::kDefaultDigits);
  // The high half needs both flags of its own and a known offset; otherwise the low half applies.
  const bool alternative = format->flags > 0xFFFF && QNFutcTickOffset() != 0;
  const uint32_t flags = alternative ? format->flags >> 16 : format->flags & 0x1FF;
  return p << formatUtcDateTime(t, text, flags, alternative ? format->altDigits : format->digits);
}

// With a time of 1000000 and a tick count of 400000 the offset is 600000, which added to a later
// tick count gives the time then.
void QNFsetUtcTickOffset(QNTti64 now) { gTickOffset = now.t - QNFtickUs(); }

int64_t QNFutcTickOffset() { return gTickOffset; }

void QNFclearUtcTickOffset() { gTickOffset = 0; }
