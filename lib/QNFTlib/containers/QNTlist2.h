// A doubly linked list of element copies, shared between copies of the list until the
// first change (copy-on-write), for queues and histories that grow at the end and are
// walked with QNTlistIterC2 or changed in place with QNTlistIter2. Not for indexed
// access. No locks: a list and its copies belong to one thread.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTcontainer.h"

template <class T, class Base, class List, class Element>
class QNTlistNav;
template <class T>
class QNTlistIter2;

template <class T>
class QNTlist2 : public QNTcontainer<T> {
 public:
  QNTlist2() : rep_(new Rep) {}
  QNTlist2(const QNTlist2& other) : rep_(other.rep_) { ++rep_->refs; }
  QNTlist2& operator=(const QNTlist2& other) {
    ++other.rep_->refs;
    release();
    rep_ = other.rep_;
    return *this;
  }
  ~QNTlist2() override { release(); }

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
    Node* node = new Node{value, nullptr, rep_->last};
    link(node);
  }

 private:
  template <class, class, class, class>
  friend class QNTlistNav;
  friend class QNTlistIter2<T>;

  struct Node {
    T value;
    Node* next;
    Node* prev;
  };
  struct Rep {
    int32_t count = 0;
    int32_t refs = 1;
    Node* first = nullptr;
    Node* last = nullptr;
  };

  // Appends a node whose prev is already the last node.
  void link(Node* node) {
    if (rep_->last == nullptr) {
      rep_->first = node;
    } else {
      rep_->last->next = node;
    }
    rep_->last = node;
    ++rep_->count;
  }

  void detach() {
    if (rep_->refs == 1) return;
    Rep* shared = rep_;
    rep_ = new Rep;
    try {
      for (Node* node = shared->first; node != nullptr; node = node->next) {
        link(new Node{node->value, nullptr, rep_->last});
      }
    } catch (...) {
      destroy(rep_);
      rep_ = shared;
      throw;
    }
    --shared->refs;
  }

  void release() {
    if (--rep_->refs == 0) destroy(rep_);
  }

  static void destroy(Rep* rep) {
    for (Node* node = rep->first; node != nullptr;) {
      Node* next = node->next;
      delete node;
      node = next;
    }
    delete rep;
  }

  Rep* rep_;
};
