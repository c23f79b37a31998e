// A manipulator that calls one function with the printer (the global manipulators such as
// QNmNl and QNmHex). Not for manipulators with arguments: QNTmodifier1 and QNTmodifier2.
#pragma once

#include "QNFTlib/print/QNTmodifier.h"

class QNTmodifier0 : public QNTmodifier {
 public:
  using Fn = void (*)(QNTprint&);
  constexpr explicit QNTmodifier0(Fn fn) noexcept : fn_(fn) {}

  void apply(QNTprint& p) const override { fn_(p); }

 private:
  Fn fn_;
};
