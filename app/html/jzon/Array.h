// A JSON array: an ordered list of children that it owns. Every add stores a copy, so
// later changes to the caller's node do not reach the array.
#pragma once

#include <memory>
#include <vector>

#include "app/html/jzon/ChildIterator.h"
#include "app/html/jzon/Node.h"
#include "app/html/jzon/Value.h"

namespace Jzon {

class Parser;

class Array : public Node {
  using List = std::vector<std::unique_ptr<Node>>;
  struct Child {
    Node& operator()(const std::unique_ptr<Node>& child) const { return *child; }
  };
  struct ConstChild {
    const Node& operator()(const std::unique_ptr<Node>& child) const { return *child; }
  };

 public:
  using iterator = ChildIterator<List::const_iterator, Child>;
  using const_iterator = ChildIterator<List::const_iterator, ConstChild>;

  Array() = default;
  Array(const Array& other);
  // The node must be an array, else TypeException.
  explicit Array(const Node& other);
  Array& operator=(const Array& other);
  Array(Array&&) = default;
  Array& operator=(Array&&) = default;
  ~Array() override = default;

  NodeKind kind() const override { return NodeKind::array; }
  std::size_t count() const override { return children_.size(); }
  using Node::get;
  // The child at this index, else NotFoundException.
  Node& get(std::size_t index) override;
  Node* clone() const override;

  // Appends a copy of node.
  void add(const Node& node);
  void add(const Value& value);
  // Destroys the child at this index; nothing when the index is not below count.
  void remove(std::size_t index);
  void clear() { children_.clear(); }

  iterator begin() { return iterator(children_.cbegin()); }
  iterator end() { return iterator(children_.cend()); }
  const_iterator begin() const { return const_iterator(children_.cbegin()); }
  const_iterator end() const { return const_iterator(children_.cend()); }

 private:
  friend class Parser;
  // Appends a child that takes the node over, without copying it.
  void adopt(std::unique_ptr<Node> node) { children_.push_back(std::move(node)); }

  List children_;
};

}  // namespace Jzon
