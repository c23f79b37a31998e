// The order of the front panel's name lists (contacts, directory groups and devices):
// ascending by item text, without regard to case.
#pragma once

#include "QNFTlib/containers/QNTcompare2.h"
#include "widgets/WICcMultiTxtBase.h"

class ListComp : public QNTcompare2<WICcMultiTxtBase::Rec> {
 public:
  bool less(const WICcMultiTxtBase::Rec& a, const WICcMultiTxtBase::Rec& b) const override {
    return a.text.compare(b.text, false) < 0;
  }
};
