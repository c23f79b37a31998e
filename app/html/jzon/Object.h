// A JSON object: an ordered list of named children that it owns. Names are kept in the
// order they were added and may repeat; lookup by name is a scan in that order and finds
// the first entry. Every add stores a copy, so later changes to the caller's node do not
// reach the object.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/html/jzon/ChildIterator.h"
#include "app/html/jzon/Node.h"
#include "app/html/jzon/Value.h"

namespace Jzon {

class Parser;

class Object : public Node {
  using Entry = std::pair<std::string, std::unique_ptr<Node>>;
  using List = std::vector<Entry>;
  struct Named {
    std::pair<const std::string&, Node&> operator()(const Entry& e) const {
      return {e.first, *e.second};
    }
  };
  struct ConstNamed {
    std::pair<const std::string&, const Node&> operator()(const Entry& e) const {
      return {e.first, *e.second};
    }
  };

 public:
  using iterator = ChildIterator<List::const_iterator, Named>;
  using const_iterator = ChildIterator<List::const_iterator, ConstNamed>;

  Object() = default;
  Object(const Object& other);
  // The node must be an object, else TypeException.
  explicit Object(const Node& other);
  Object& operator=(const Object& other);
  Object(Object&&) = default;
  Object& operator=(Object&&) = default;
  ~Object() override = default;

  NodeKind kind() const override { return NodeKind::object; }
  bool has(const std::string& name) const override;
  std::size_t count() const override { return entries_.size(); }
  using Node::get;
  // The child of the first entry with this name, else NotFoundException.
  Node& get(const std::string& name) override;
  Node* clone() const override;

  // Appends an entry with a copy of node, whether or not the name is taken.
  void add(const std::string& name, const Node& node);
  void add(const std::string& name, const Value& value);
  // Destroys the first entry of that name; nothing when there is none.
  void remove(const std::string& name);
  void clear() { entries_.clear(); }

  iterator begin() { return iterator(entries_.cbegin()); }
  iterator end() { return iterator(entries_.cend()); }
  const_iterator begin() const { return const_iterator(entries_.cbegin()); }
  const_iterator end() const { return const_iterator(entries_.cend()); }

 private:
  friend class Parser;
  // Appends an entry that takes the node over, without copying it.
  void adopt(const std::string& name, std::unique_ptr<Node> node);
  List::iterator find(const std::string& name);
  List::const_iterator find(const std::string& name) const;

  List entries_;
};

}  // namespace Jzon
