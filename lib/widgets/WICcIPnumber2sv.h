// An address entry bound to an unsigned system variable (IPv4 addresses, first octet in
// the top byte): a value from the core is shown without marking anything, and every
// successful commit by the user marks the variable changed. Its IP agent is not told.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfUlong.h"
#include "widgets/WICcIPnum.h"

class WICcIPnumber2sv : public WICcIPnumber2, public QNTsvarfUlong {
 public:
  using WICcIPnumber2::setValue;
  using WICctrlBase::id;
  // The control's value agent; the variable's is set through its own class.
  using WICcIPnumber2::setAgent;

  WICcIPnumber2sv() : QNTsvarfUlong(-1, nullptr) {}
  ~WICcIPnumber2sv() override = default;

  uint32_t get() const override { return value(); }
  int set(uint32_t v) override {
    WICcIPnumber2::setValue(v);
    return 0;
  }

 protected:
  void valueChanged(uint32_t /*value*/) override { markChanged(); }
};
