// Read-only iterator over a QNTlist2, starting at its first element. It never
// detaches the list, so walking a list costs no copy.
#pragma once

#include "QNFTlib/containers/QNTiteratorC.h"
#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/containers/QNTlistNav.h"

template <class T>
class QNTlistIterC2 final : public QNTlistNav<T, QNTiteratorC<T>, const QNTlist2<T>, const T> {
 public:
  explicit QNTlistIterC2(const QNTlist2<T>& list)
      : QNTlistNav<T, QNTiteratorC<T>, const QNTlist2<T>, const T>(&list) {}
};
