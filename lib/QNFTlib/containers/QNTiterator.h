// A walk over a container that may also insert and remove at its position. When the
// container was copied after the iterator was made, the first change splits the copy
// off and the position follows to the container's own contents.
#pragma once

#include "QNFTlib/containers/QNTcompare3.h"

template <class T>
class QNTiterator {
 public:
  virtual ~QNTiterator() = default;

  virtual T* insertAfter(const T& value) = 0;
  virtual T* insertBefore(const T& value) = 0;
  virtual void remove() = 0;

  virtual QNTiterator& reset() = 0;  // forgets the container too
  virtual bool find(const T& key, const QNTcompare3<T>& cmp) = 0;
  virtual QNTiterator& toFirst() = 0;
  virtual QNTiterator& toLast() = 0;
  virtual bool atEnd() const = 0;
  virtual bool atBegin() const = 0;
  virtual bool next() = 0;
  virtual bool prev() = 0;
  virtual int count() const = 0;
  virtual T* get() const = 0;
  virtual T* current() const = 0;
};
