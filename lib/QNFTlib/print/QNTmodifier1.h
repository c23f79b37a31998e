// A manipulator that calls a function with the printer and one int (QNThexN and its
// kin). Not for stateless manipulators: QNTmodifier0.
#pragma once

#include "QNFTlib/print/QNTmodifier.h"

class QNTmodifier1 : public QNTmodifier {
 public:
  using Fn = void (*)(QNTprint&, int);
  constexpr QNTmodifier1(Fn fn, int arg) noexcept : fn_(fn), arg_(arg) {}

  void apply(QNTprint& p) const override { fn_(p, arg_); }

 private:
  Fn fn_;
  int arg_;
};
