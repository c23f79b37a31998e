// The family of objects that build a duration (QNTdt64) from another representation:
// a QNTdt64 can be built from, assigned from, and added or subtracted any of them.
// The concrete builders are in QNNdt64conv.h.
//
// Not for absolute times: those are QNTti64conv.
#pragma once

class QNTdt64;

class QNTdt64conv {
 public:
  virtual ~QNTdt64conv() = default;
  virtual QNTdt64 value() const = 0;
};
