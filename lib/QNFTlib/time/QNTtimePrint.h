// Printing times and durations: a QNTti64 or QNTdt64 streamed into a printer prints in the
// printer's time format (QNTutcformat, set by the QNNs64::Ufmt manipulators) or, without
// one, as year-month-day hours:minutes:seconds with three fraction digits; the width and
// fill of the printer apply to the whole text.
//
// Not for local time: the time prints as given (convert with QNTzoneOffset first).
#pragma once

#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/time/QNNs64Ufmt.h"
#include "QNFTlib/time/QNTdt64.h"
#include "QNFTlib/time/QNTti64.h"

QNTprint& operator<<(QNTprint& p, QNTti64 time);
QNTprint& operator<<(QNTprint& p, QNTdt64 duration);

// Date and time without fraction, with milliseconds, and durations in the form with days.
extern const QNNs64::Ufmt QNmTimeSec;
extern const QNNs64::Ufmt QNmTimeMs;
extern const QNNs64::Ufmt QNmTimeDays;
