// A read-only walk over a container, positioned at one element or at none. Never
// changes or detaches the container; a change of the container invalidates it.
#pragma once

#include "QNFTlib/containers/QNTcompare3.h"

template <class T>
class QNTiteratorC {
 public:
  virtual ~QNTiteratorC() = default;

  virtual QNTiteratorC& reset() = 0;  // forgets the container too
  virtual bool find(const T& key, const QNTcompare3<T>& cmp) = 0;
  virtual QNTiteratorC& toFirst() = 0;
  virtual QNTiteratorC& toLast() = 0;
  virtual bool atEnd() const = 0;
  virtual bool atBegin() const = 0;
  virtual bool next() = 0;
  virtual bool prev() = 0;
  virtual int count() const = 0;
  virtual const T* get() const = 0;
  virtual const T* current() const = 0;
};
