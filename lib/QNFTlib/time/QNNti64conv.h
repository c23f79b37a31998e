// Builders of absolute times from calendar parts, from Unix (1970) and 1900-based
// seconds and from a raw count. Each is a QNTti64conv, so it can stand wherever a
// QNTti64 is built, assigned, or has a duration added. The text parser is
// QNNti64conv::CfromText (QNNti64CfromText.h).
//
// Not for checking: CfromParts computes any parts; call QNTti64parts::validate first
// where the parts come from outside.
#pragma once

#include <cstdint>

#include "QNFTlib/time/QNTti64.h"
#include "QNFTlib/time/QNTti64conv.h"
#include "QNFTlib/time/QNTti64parts.h"

namespace QNNti64conv {

class CfromParts : public QNTti64conv {
 public:
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t microsecond;

  CfromParts(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
             int32_t second = 0, int32_t microsecond = 0);
  explicit CfromParts(const QNTti64parts& parts);
  QNTti64 value() const override;
};

class Cfrom1970 : public QNTti64conv {
 public:
  int64_t seconds;
  uint32_t microseconds;

  explicit Cfrom1970(int64_t seconds, uint32_t microseconds = 0)
      : seconds(seconds), microseconds(microseconds) {}
  QNTti64 value() const override;
};

class Cfrom1900 : public QNTti64conv {
 public:
  int64_t seconds;
  uint32_t microseconds;

  explicit Cfrom1900(int64_t seconds, uint32_t microseconds = 0)
      : seconds(seconds), microseconds(microseconds) {}
  QNTti64 value() const override;
};

class Cfrom64 : public QNTti64conv {
 public:
  int64_t time;

  explicit Cfrom64(int64_t time) : time(time) {}
  QNTti64 value() const override { return QNTti64(time); }
};

}  // namespace QNNti64conv
