// The family of objects that build an absolute time (QNTti64) from another
// representation: a QNTti64 can be built from, assigned from, and have added or
// subtracted any of them. The concrete builders are in QNNti64conv.h and
// QNNti64CfromText.h.
//
// Not for durations: those are QNTdt64conv.
#pragma once

class QNTti64;

class QNTti64conv {
 public:
  virtual ~QNTti64conv() = default;
  virtual QNTti64 value() const = 0;
};
