// The older-generation string that is also a printer: everything streamed into it with
// the printer's operators (numbers with width, fill and radix, texts, modifiers) is
// appended to its own text, which the QNTstr operations read and edit (a log line is
// taken, then the string is cleared). Not copied or assigned. Not a bounded buffer.
#pragma once

#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/qnstring/QNTstrdevext.h"

class QNTstrstr : public QNTstr, public QNTprint {
 public:
  // A printer over the null string.
  QNTstrstr() : device_(static_cast<QNTstr*>(this)) { setOutput(&device_); }
  QNTstrstr(const QNTstrstr&) = delete;
  QNTstrstr& operator=(const QNTstrstr&) = delete;

  // The string part, for operations that take a QNTstr.
  QNTstr& str() { return *this; }
  const QNTstr& str() const { return *this; }

 private:
  // Destroyed first, then the printer part, then the string.
  QNTstrdevext device_;
};

// Sets out to the text of the time or duration t (microseconds; a point in time counts
// from 1601) in the form chosen by flags (QNTtimeForm), printed with the printer's
// number formatting. Null separators take their defaults: dateSep "/", "." or "-" by
// the date order ("-" for durations), dateTimeSep " ", timeSep ":". A null t gives the
// null string.
void timeText(QNTstr& out, const long long* t, int flags, int fractionDigits,
              const char* dateSep = nullptr, const char* dateTimeSep = nullptr,
              const char* timeSep = nullptr);
