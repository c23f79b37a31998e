// The positioning half of the two list iterators (QNTlistIterC2, QNTlistIter2): a
// list and a current node, none when the walk has left either end. Only those two
// classes derive from it.
#pragma once

#include "QNFTlib/containers/QNTcompare3.h"
#include "QNFTlib/containers/QNTlist2.h"

template <class T, class Base, class List, class Element>
class QNTlistNav : public Base {
 public:
  Base& reset() override {
    list_ = nullptr;
    node_ = nullptr;
    return *this;
  }

  bool find(const T& key, const QNTcompare3<T>& cmp) override {
    if (list_ == nullptr) return false;
    for (node_ = list_->rep_->first; node_ != nullptr; node_ = node_->next) {
      if (cmp.compare(key, node_->value) == 0) return true;
    }
    return false;
  }

  Base& toFirst() override {
    if (list_ != nullptr) node_ = list_->rep_->first;
    return *this;
  }
  Base& toLast() override {
    if (list_ != nullptr) node_ = list_->rep_->last;
    return *this;
  }

  bool atEnd() const override { return node_ == nullptr; }
  bool atBegin() const override { return node_ == nullptr; }

  bool next() override {
    if (node_ == nullptr) return false;
    node_ = node_->next;
    return node_ != nullptr;
  }
  bool prev() override {
    if (node_ == nullptr) return false;
    node_ = node_->prev;
    return node_ != nullptr;
  }

  int count() const override { return list_ == nullptr ? 0 : list_->rep_->count; }
  Element* get() const override { return node_ == nullptr ? nullptr : &node_->value; }
  Element* current() const override { return get(); }

 protected:
  using Node = QNTlist2Node<T>;

  explicit QNTlistNav(List* list) : list_(list), node_(list->rep_->first) {}

  List* list_;
  Node* node_;
};
