/*
 * Streams a time or a duration into a printer as one finished text, built in a local buffer from
 * the format record found in the printer's user data. After printing, the record goes back through
 * endUserFormat, so the printer can end a format meant for one item.
 */
#include "QNFTlib/time/QNTtimePrint.h"

#include "QNFTlib/time/QNTdt64parts.h"
#include "QNFTlib/time/QNTti64parts.h"
#include "QNFTlib/time/QNTutcformat.h"

constinit const QNNs64::Ufmt QNmTimeSec(11, 0x1FFFF, 0);
constinit const QNNs64::Ufmt QNmTimeMs(11, 0x1FFFF, 3);
constinit const QNNs64::Ufmt QNmTimeDays(0x8000, 0x1FFFF, 0);

namespace {

struct ActiveFormat {
  QNTutcformat* record;
  uint32_t flags;
  int fracDigits;
};

ActiveFormat activeFormat(const QNTprint& p) {
  auto* record = static_cast<QNTutcformat*>(p.findUserData(QNNs64::Ufmt::kind()));
  // Without a record, flags 11 and three fraction digits apply, and endUserFormat later receives a
  // null record.
  if (!record) return {nullptr, QNTutcformat::kDefaultFlags, QNTutcformat::kDefaultFracDigits};
  return {record, record->flags, record->fracDigits};
}

}  // namespace

QNTprint& operator<<(QNTprint& p, QNTti64 time) {
  const ActiveFormat f = activeFormat(p);
  char text[QNTti64parts::kTextSize];
  p << QNTti64parts(time).format(text, f.flags, f.fracDigits, '?', ' ', ':');
  p.endUserFormat(f.record);
  return p;
}

QNTprint& operator<<(QNTprint& p, QNTdt64 duration) {
  const ActiveFormat f = activeFormat(p);
  char text[QNTdt64parts::kTextSize];
  p << QNTdt64parts(duration).formatDuration(text, f.flags, f.fracDigits, ':', '.');
  p.endUserFormat(f.record);
  return p;
}
