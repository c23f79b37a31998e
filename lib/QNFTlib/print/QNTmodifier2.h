// A manipulator that calls a function with the printer and two ints (QNTsetwf,
// QNTrepeat). Not for stateless manipulators: QNTmodifier0.
#pragma once

#include "QNFTlib/print/QNTmodifier.h"

class QNTmodifier2 : public QNTmodifier {
 public:
  using Fn = void (*)(QNTprint&, int, int);
  constexpr QNTmodifier2(Fn fn, int arg1, int arg2) noexcept : fn_(fn), arg1_(arg1), arg2_(arg2) {}

  void apply(QNTprint& p) const override { fn_(p, arg1_, arg2_); }

 private:
  Fn fn_;
  int arg1_;
  int arg2_;
};
