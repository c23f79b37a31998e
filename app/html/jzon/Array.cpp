/*
 * Holds the children as owned nodes and clones whatever add is given, so copying an array copies
 * its whole subtree.
 */
#include "app/html/jzon/Array.h"

#include "app/html/jzon/Value.h"

namespace Jzon {

Array::Array(const Array& other) : Node(other) {
  children_.reserve(other.children_.size());
  for (const auto& child : other.children_) add(*child);
}

Array::Array(const Node& other) : Array(other.asArray()) {}

Array& Array::operator=(const Array& other) {
  if (&other != this) {
    // The copy is complete before the swap, so a clone that throws leaves this array unchanged.
    Array copy(other);
    children_.swap(copy.children_);
  }
  return *this;
}

Node& Array::get(std::size_t index) {
  if (index >= children_.size()) throw NotFoundException();
  return *children_[index];
}

Node* Array::clone() const { return new Array(*this); }

// Cloned before the list grows, so an array can even be added to itself.
void Array::add(const Node& node) { adopt(std::unique_ptr<Node>(node.clone())); }

void Array::add(const Value& value) { adopt(std::make_unique<Value>(value)); }

void Array::remove(std::size_t index) {
  if (index < children_.size())
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace Jzon
