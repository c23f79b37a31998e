// Modifying iterator over a QNTlist2: inserts next to and removes the current element.
// Making one gives the list its own nodes first; it starts at the first element.
#pragma once

#include "QNFTlib/containers/QNTiterator.h"
#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/containers/QNTlistNav.h"

template <class T>
class QNTlistIter2 final : public QNTlistNav<T, QNTiterator<T>, QNTlist2<T>, T> {
  using Nav = QNTlistNav<T, QNTiterator<T>, QNTlist2<T>, T>;
  using Node = typename Nav::Node;
  using Nav::list_;
  using Nav::node_;

 public:
  explicit QNTlistIter2(QNTlist2<T>& list) : Nav((list.detach(), &list)) {}

  // Inserts a copy after the current element and makes it current; null without one.
  T* insertAfter(const T& value) override {
    if (!detachKeepingPosition()) return nullptr;
    auto* rep = list_->rep_;
    Node* node = new Node{value, node_->next, node_};
    (node_->next == nullptr ? rep->last : node_->next->prev) = node;
    node_->next = node;
    return settle(node);
  }

  // Inserts a copy before the current element and makes it current; null without one.
  T* insertBefore(const T& value) override {
    if (!detachKeepingPosition()) return nullptr;
    auto* rep = list_->rep_;
    Node* node = new Node{value, node_, node_->prev};
    (node_->prev == nullptr ? rep->first : node_->prev->next) = node;
    node_->prev = node;
    return settle(node);
  }

  // Removes the current element; the following one becomes current.
  void remove() override {
    if (!detachKeepingPosition()) return;
    auto* rep = list_->rep_;
    Node* gone = node_;
    (gone->prev == nullptr ? rep->first : gone->prev->next) = gone->next;
    (gone->next == nullptr ? rep->last : gone->next->prev) = gone->prev;
    node_ = gone->next;
    --rep->count;
    delete gone;
  }

 private:
  T* settle(Node* node) {
    ++list_->rep_->count;
    node_ = node;
    return &node->value;
  }

  // False without a current element. A list copied after this iterator was made is
  // split off here, and the position moves to the same index in the own nodes, so
  // the copy is never changed through this iterator.
  bool detachKeepingPosition() {
    if (list_ == nullptr || node_ == nullptr) return false;
    if (list_->rep_->refs == 1) return true;
    int index = 0;
    for (Node* node = list_->rep_->first; node != node_; node = node->next) ++index;
    list_->detach();
    node_ = list_->rep_->first;
    while (index-- > 0) node_ = node_->next;
    return true;
  }
};
