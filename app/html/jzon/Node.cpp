/*
 * Supplies the base behaviour of a node: conversions and child lookups throw TypeException unless
 * the concrete class overrides them. The casts to a concrete class share one checked helper, and
 * kindOfText judges a text without parsing it.
 */
#include "app/html/jzon/Node.h"

#include "app/html/jzon/Array.h"
#include "app/html/jzon/Object.h"
#include "app/html/jzon/Value.h"

namespace Jzon {

TypeException::TypeException() : std::logic_error("A Node was used as the wrong type") {}

NotFoundException::NotFoundException() : std::out_of_range("The node could not be found") {}

std::string Node::toText() const { throw TypeException(); }
std::int32_t Node::toInt() const { throw TypeException(); }
float Node::toFloat() const { throw TypeException(); }
double Node::toDouble() const { throw TypeException(); }
bool Node::toBool() const { throw TypeException(); }
bool Node::has(const std::string&) const { throw TypeException(); }
Node& Node::get(const std::string&) { throw TypeException(); }
Node& Node::get(std::size_t) { throw TypeException(); }

namespace {

// The node as class T, checked by its kind and by its class: a node whose kind and
// class disagree is used as the wrong type as well.
template <class T>
T& as(Node& node, NodeKind kind) {
  // The cast is tried only when the kind matches; either check failing leaves null and ends in the
  // exception.
  T* seen = node.kind() == kind ? dynamic_cast<T*>(&node) : nullptr;
  if (seen == nullptr) throw TypeException();
  return *seen;
}

}  // namespace

Object& Node::asObject() { return as<Object>(*this, NodeKind::object); }
// The const forms reuse the checked cast and only hand the result back as const.
const Object& Node::asObject() const { return const_cast<Node*>(this)->asObject(); }
Array& Node::asArray() { return as<Array>(*this, NodeKind::array); }
const Array& Node::asArray() const { return const_cast<Node*>(this)->asArray(); }
Value& Node::asValue() { return as<Value>(*this, NodeKind::value); }
const Value& Node::asValue() const { return const_cast<Node*>(this)->asValue(); }

NodeKind Node::kindOfText(const std::string& text) {
  // Only the first character after the blanks counts: " [1" gives array although it is incomplete.
  // Empty or blank text counts as a value.
  const std::size_t first = text.find_first_not_of(" \n\t\r\f");
  if (first == std::string::npos) return NodeKind::value;
  if (text[first] == '{') return NodeKind::object;
  if (text[first] == '[') return NodeKind::array;
  return NodeKind::value;
}

}  // namespace Jzon
