// The JSON library of the web process: a document is a tree of nodes (values, objects
// and arrays) that the pages build in memory and the writer turns into text. This header
// holds the kinds, the two exceptions and the abstract node; Value, Object and Array are
// the concrete nodes. No locks: a tree shared between threads needs outside locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Jzon {

enum class NodeKind : std::int32_t { object = 0, array = 1, value = 2 };
enum class ValueKind : std::int32_t { null = 0, string = 1, number = 2, boolean = 3 };

// A node used as a kind it is not.
class TypeException : public std::logic_error {
 public:
  TypeException();
};

// A name or an index that no child has.
class NotFoundException : public std::out_of_range {
 public:
  NotFoundException();
};

class Value;
class Object;
class Array;

class Node {
 public:
  virtual ~Node() = default;

  virtual NodeKind kind() const = 0;
  virtual bool isNull() const { return false; }
  virtual bool isString() const { return false; }
  virtual bool isNumber() const { return false; }
  virtual bool isBool() const { return false; }

  virtual std::string toText() const;
  virtual std::int32_t toInt() const;
  virtual float toFloat() const;
  virtual double toDouble() const;
  virtual bool toBool() const;

  virtual bool has(const std::string& name) const;
  virtual std::size_t count() const { return 0; }
  virtual Node& get(const std::string& name);
  virtual Node& get(std::size_t index);
  const Node& get(const std::string& name) const { return const_cast<Node*>(this)->get(name); }
  const Node& get(std::size_t index) const { return const_cast<Node*>(this)->get(index); }

  // A new heap copy of the whole subtree, owned by the caller.
  virtual Node* clone() const = 0;

  // The node seen as its class; TypeException when its kind is another.
  Object& asObject();
  const Object& asObject() const;
  Array& asArray();
  const Array& asArray() const;
  Value& asValue();
  const Value& asValue() const;

  // The kind of node that a JSON text holds, judged by its first non-blank character.
  static NodeKind kindOfText(const std::string& text);

 protected:
  Node() = default;
  Node(const Node&) = default;
  Node& operator=(const Node&) = default;
};

}  // namespace Jzon
