// A doubly linked list of element copies, shared between copies of the list until the
// first change (copy-on-write), for queues and histories that grow at the end and are
// walked with QNTlistIterC2 or changed in place with QNTlistIter2. Not for indexed
// access. No locks: a list and its copies belong to one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/containers/QNTcontainer.h"
#include "QNFTlib/containers/QNTrepHandle.h"

template <class T, class Base, class List, class Element>
class QNTlistNav;
template <class T>
class QNTlistIter2;

template <class T>
struct QNTlist2Node {
  T value;
  QNTlist2Node* next;
  QNTlist2Node* prev;
};

template <class T>
struct QNTlist2Rep {
  using Node = QNTlist2Node<T>;

  int32_t count = 0;
  int32_t refs = 1;
  Node* first = nullptr;
  Node* last = nullptr;

  QNTlist2Rep() = default;
  QNTlist2Rep(const QNTlist2Rep&) = delete;
  QNTlist2Rep& operator=(const QNTlist2Rep&) = delete;
  ~QNTlist2Rep() {
    for (Node* node = first; node != nullptr;) {
      Node* next = node->next;
      delete node;
      node = next;
    }
  }

  void append(const T& value) {
    Node* node = new Node{value, nullptr, last};
    (last == nullptr ? first : last->next) = node;
    last = node;
    ++count;
  }
};

template <class T>
class QNTlist2 : public QNTcontainer<T>, private QNTrepHandle<QNTlist2Rep<T>> {
  using Rep = QNTlist2Rep<T>;
  using Node = QNTlist2Node<T>;
  using Handle = QNTrepHandle<Rep>;
  using Handle::rep_;

 public:
  int count() const override { return rep_->count; }
  const char* typeName() const override { return "list2"; }

  T** toArray(int& n) const override {
    n = rep_->count;
    if (n == 0) return nullptr;
    T** array = new T*[n];
    int i = 0;
    for (Node* node = rep_->first; node != nullptr; node = node->next) array[i++] = &node->value;
    return array;
  }

  void add(const T& value) override {
    detach();
    rep_->append(value);
  }

 private:
  template <class, class, class, class>
  friend class QNTlistNav;
  friend class QNTlistIter2<T>;

  void detach() {
    if (!Handle::shared()) return;
    auto own = std::make_unique<Rep>();
    for (Node* node = rep_->first; node != nullptr; node = node->next) own->append(node->value);
    Handle::adopt(own.release());
  }
};
