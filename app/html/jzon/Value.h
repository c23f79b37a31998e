// A leaf of a JSON document: null, a string, a number or a boolean, held as its text.
// A string holds its characters unescaped; a number holds the text it will be written
// with, as the caller gave it or as formatted from a numeric type, never checked.
// Numbers are taken by fixed width, so every integer type of the program finds exactly
// one of the overloads.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "app/html/jzon/Node.h"

namespace Jzon {

// What a value can be set from besides another value: a boolean, a number or a text.
template <class T>
concept ValueSource = std::is_arithmetic_v<T> || std::is_convertible_v<const T&, std::string>;

class Value : public Node {
 public:
  Value();
  Value(const Value& other);
  // The node must be a value, else TypeException.
  explicit Value(const Node& other);
  // The text stored as given; the kind is not checked against it.
  Value(ValueKind kind, const std::string& text);
  Value(bool value);
  Value(const char* text);
  Value(const std::string& text);
  Value(std::int32_t number);
  Value(std::uint32_t number);
  Value(std::int64_t number);
  Value(std::uint64_t number);
  Value(float number);
  Value(double number);

  NodeKind kind() const override { return NodeKind::value; }
  bool isNull() const override { return valueKind_ == ValueKind::null; }
  bool isString() const override { return valueKind_ == ValueKind::string; }
  bool isNumber() const override { return valueKind_ == ValueKind::number; }
  bool isBool() const override { return valueKind_ == ValueKind::boolean; }

  std::string toText() const override;
  std::int32_t toInt() const override;
  float toFloat() const override;
  double toDouble() const override;
  bool toBool() const override;
  Node* clone() const override;

  ValueKind valueKind() const { return valueKind_; }
  // The stored text itself: empty for null, unlike toText.
  const std::string& text() const { return text_; }

  void setNull();
  void set(const Value& other);
  void set(ValueKind kind, const std::string& text);
  void set(bool value);
  // Strings are unescaped on the way in.
  void set(const char* text);
  void set(const std::string& text);
  void set(std::int32_t number);
  void set(std::uint32_t number);
  void set(std::int64_t number);
  void set(std::uint64_t number);
  void set(float number);
  void set(double number);

  Value& operator=(const Value& other);
  // The node must be a value, else TypeException and no change.
  Value& operator=(const Node& other);
  // Assignment from any source that set takes: a boolean, a text or a number.
  template <ValueSource T>
  Value& operator=(const T& source) {
    set(source);
    return *this;
  }

  // Same kind and the same text, byte for byte: the numbers 1 and 1.0 differ.
  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

 private:
  template <class T>
  void setNumber(T number);
  template <class T>
  T readNumber() const;

  std::string text_;
  ValueKind valueKind_ = ValueKind::null;
};

// A read-only null value for the whole run of the process.
extern const Value nullConstant;

}  // namespace Jzon
