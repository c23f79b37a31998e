/*
 * Prints borrowed bytes one by one between two texts, under a number format that is put back
 * afterwards.
 */
#include "QNFTlib/print/QNTvecPrt.h"

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"

QNTvecPrt::QNTvecPrt(const void* data, int count, const char* prefix, const char* separator,
                     int offset)
    : data_(data != nullptr ? static_cast<const uint8_t*>(data) + offset : nullptr),
      count_(data != nullptr ? count : 0),
      prefix_(prefix != nullptr ? prefix : ""),
      separator_(separator != nullptr ? separator : "") {}

void QNTvecPrt::apply(QNTprint& p) const {
  const QNTprintFormat saved = p.format();
  // Sticky keeps the radix alive across the texts printed around each number; the format was saved
  // before, so the caller's own sticky setting returns too.
  p.setSticky(true);
  if (p.format().radix == 0) p << QNmHEX2;
  for (int i = 0; i < count_; ++i) {
    p << prefix_;
    p.printInt(data_[i], 1, false);
    p << separator_;
  }
  p.assignFormat(saved);
}
