// A manipulator that calls a function with the printer and three ints (QNTfloatpf,
// QNTfloatwpf). Not for stateless manipulators: QNTmodifier0.
#pragma once

#include "QNFTlib/print/QNTmodifier.h"

class QNTmodifier3 : public QNTmodifier {
 public:
  using Fn = void (*)(QNTprint&, int, int, int);
  constexpr QNTmodifier3(Fn fn, int arg1, int arg2, int arg3) noexcept
      : fn_(fn), arg1_(arg1), arg2_(arg2), arg3_(arg3) {}

  void apply(QNTprint& p) const override { fn_(p, arg1_, arg2_, arg3_); }

 private:
  Fn fn_;
  int arg1_;
  int arg2_;
  int arg3_;
};
