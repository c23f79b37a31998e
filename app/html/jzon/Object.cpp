/*
 * Keeps an object's children as name and node pairs in a vector. Copies are deep: the copy
 * constructor and both add overloads duplicate each node and append it through adopt. Lookup and
 * removal share find, so they agree on which of several equal names counts.
 */
#include "app/html/jzon/Object.h"

#include <algorithm>

#include "app/html/jzon/Value.h"

namespace Jzon {

Object::Object(const Object& other) : Node(other) {
  entries_.reserve(other.entries_.size());
  for (const auto& [name, child] : other.entries_) add(name, *child);
}

Object::Object(const Node& other) : Object(other.asObject()) {}

Object& Object::operator=(const Object& other) {
  if (&other != this) {
    // The copy is complete before the swap, so other may be a descendant of this object, and a
    // copy that throws leaves the entries unchanged.
    Object copy(other);
    entries_.swap(copy.entries_);
  }
  return *this;
}

Object::List::iterator Object::find(const std::string& name) {
  return std::find_if(entries_.begin(), entries_.end(),
                      [&name](const Entry& e) { return e.first == name; });
}

Object::List::const_iterator Object::find(const std::string& name) const {
  return const_cast<Object*>(this)->find(name);
}

bool Object::has(const std::string& name) const { return find(name) != entries_.end(); }

Node& Object::get(const std::string& name) {
  const auto found = find(name);
  if (found == entries_.end()) throw NotFoundException();
  return *found->second;
}

Node* Object::clone() const { return new Object(*this); }

void Object::add(const std::string& name, const Node& node) {
  adopt(name, std::unique_ptr<Node>(node.clone()));
}

void Object::add(const std::string& name, const Value& value) {
  adopt(name, std::make_unique<Value>(value));
}

void Object::adopt(const std::string& name, std::unique_ptr<Node> node) {
  entries_.emplace_back(name, std::move(node));
}

void Object::remove(const std::string& name) {
  const auto found = find(name);
  // Later entries keep their order: removing a from a, b, a leaves b, a, and get then finds the
  // second a.
  if (found != entries_.end()) entries_.erase(found);
}

}  // namespace Jzon
