// A fixed offset from UTC to a local time: the zone and the daylight-saving shift, both
// in minutes, as the unit's time-zone settings give them. Local = UTC + zone + dst.
//
// Not the system's own zone rules: QNTti64::nowLocal follows those.
#pragma once

#include <cstdint>

#include "QNFTlib/time/QNTti64.h"

class QNTzoneOffset {
 public:
  int32_t zone = 0;
  int32_t dst = 0;

  QNTzoneOffset() = default;
  // Both reduced modulo 1440 (the sign stays: west of UTC is negative).
  QNTzoneOffset(int32_t zoneMinutes, int32_t dstMinutes);

  QNTti64 utcToLocal(QNTti64 utc) const { return utc.plus(shift()); }
  QNTti64 localToUtc(QNTti64 local) const { return local.minus(shift()); }
  QNTti64 nowIn() const { return QNTti64::now().plus(shift()); }
  // The local time of a QNFtickUs value; the tick offset (now minus the current tick)
  // is stored through offset.
  QNTti64 fromTickIn(int64_t tick, int64_t& offset) const;

 private:
  QNTdt64 shift() const { return QNTdt64((int64_t{zone} + dst) * 60000000); }
};
