// The common face of the library's copy-on-write containers (QNTvector, QNTvector2,
// QNTlist2): counting, naming, listing and appending. Not a general interface for
// changing contents: positions and removal belong to the concrete containers.
#pragma once

template <class T>
class QNTcontainer {
 public:
  virtual ~QNTcontainer() = default;

  virtual int count() const = 0;
  virtual const char* typeName() const = 0;
  // A new[] array (the caller delete[]s it) of pointers to the elements in order; the
  // elements stay the container's and the pointers hold only until it changes.
  // An empty container gives null and n = 0.
  virtual T** toArray(int& n) const = 0;
  virtual void add(const T& value) = 0;
};
