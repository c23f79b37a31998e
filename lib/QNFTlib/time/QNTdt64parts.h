// A duration split into days, hours, minutes, seconds and microseconds, every field
// carrying the duration's sign (-90 minutes is 0, -1, -30, 0, 0), and its text forms.
//
// Not for calendar times: those split into QNTti64parts.
#pragma once

#include <cstdint>

#include "QNFTlib/time/QNTdt64.h"

class QNTdt64parts {
 public:
  // Size of the text that formatDuration writes, NUL included; a longer text is cut.
  static constexpr int kTextSize = 40;

  int32_t days = 0;
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t microseconds = 0;

  QNTdt64parts() = default;
  explicit QNTdt64parts(QNTdt64 d);

  // Writes the form chosen by flags 0x1F000 (seconds, minutes, hours, days, or the
  // shortest that holds the value) into buffer, which holds kTextSize bytes, and returns
  // it. Only the leading number carries the sign. A null buffer writes into a buffer of
  // the calling thread, which its next call overwrites.
  char* formatDuration(char* buffer, uint32_t flags, int fracDigits, char timeSep,
                       char fracSep) const;
};
