// The manipulators of the hub's time format: streamed into a printer they change its
// UTCformat (creating one with the defaults first), which stays with the printer for
// the later times it prints with QNFprintUtc. Not for the main library's time format.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTmodifierUser.h"
#include "QNFTlib/time/QNTti64.h"

class QNTprint;

class QNTutcmodi : public QNTmodifierUser {
 public:
  // set 0 leaves the flags alone; a negative digits keeps the digits.
  constexpr QNTutcmodi(uint32_t set, uint32_t mask, int16_t digits)
      : set_(set), mask_(mask), digits_(digits), altDigits_(0) {}
  constexpr QNTutcmodi(uint32_t highSet, uint32_t highMask, int16_t altDigits, uint32_t lowSet,
                       uint32_t lowMask, int16_t digits)
      : set_(highSet * 65536 + lowSet),
        mask_(highMask * 65536 + lowMask),
        digits_(digits),
        altDigits_(altDigits) {}
  constexpr explicit QNTutcmodi(int16_t digits)
      : set_(0), mask_(0), digits_(digits), altDigits_(0) {}

  const void* id() const override { return key(); }
  QNTmodifierUserData* update(QNTmodifierUserData* existing) const override;
  static const void* key();

 private:
  uint32_t set_;
  uint32_t mask_;
  int16_t digits_;
  int16_t altDigits_;
};

extern const QNTutcmodi QNmDateMDY;
extern const QNTutcmodi QNmDateDMY;
extern const QNTutcmodi QNmDateYMD;
extern const QNTutcmodi QNmTimeHM;
extern const QNTutcmodi QNmTimeMS;
extern const QNTutcmodi QNmTimeHMS0;
extern const QNTutcmodi QNmTimeHMS;
extern const QNTutcmodi QNmDurSec;
extern const QNTutcmodi QNmDurSec6;
extern const QNTutcmodi QNmDurMS;
extern const QNTutcmodi QNmDurHMS;
extern const QNTutcmodi QNmDurDHMS;
extern const QNTutcmodi QNmTimeBlink;
extern const QNTutcmodi QNmYear2;
extern const QNTutcmodi QNmNoZero;
extern const QNTutcmodi QNm12h;
extern const QNTutcmodi QNmNoFrac;
// A duration in days-hours:minutes:seconds while the tick offset is unknown, the date
// and time once it is known.
extern const QNTutcmodi QNmAutoTime;

// Prints t in the printer's UTCformat (without one: seconds since 1601 with three
// fraction digits).
QNTprint& QNFprintUtc(QNTprint& p, QNTti64 t);

// The offset between QNFtickUs and the wall clock, as the hub last stored it; 0 until
// then, which QNmAutoTime reads as unknown.
void QNFsetUtcTickOffset(QNTti64 now);
// Back to unknown (a process whose clock was not yet set).
void QNFclearUtcTickOffset();
int64_t QNFutcTickOffset();
