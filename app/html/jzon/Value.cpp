#include "app/html/jzon/Value.h"

#include <locale>
#include <sstream>

#include "app/html/jzon/TextEscape.h"

namespace Jzon {

const Value nullConstant;

Value::Value() = default;
Value::Value(const Value& other) : Node(other), text_(other.text_), valueKind_(other.valueKind_) {}
Value::Value(const Node& other) { set(other.asValue()); }
Value::Value(ValueKind kind, const std::string& text) { set(kind, text); }
Value::Value(bool value) { set(value); }
Value::Value(const char* text) { set(text); }
Value::Value(const std::string& text) { set(text); }
Value::Value(std::int32_t number) { set(number); }
Value::Value(std::uint32_t number) { set(number); }
Value::Value(std::int64_t number) { set(number); }
Value::Value(std::uint64_t number) { set(number); }
Value::Value(float number) { set(number); }
Value::Value(double number) { set(number); }

std::string Value::toText() const { return valueKind_ == ValueKind::null ? "null" : text_; }

// Reads the leading number as stream extraction does: blanks skipped, stopping at the
// first character that cannot go on; 0 when there is none. A number too large for the
// type gives the type's largest (or lowest) value, as extraction leaves it.
template <class T>
T Value::readNumber() const {
  T number = 0;
  if (valueKind_ != ValueKind::number) return number;
  std::istringstream stream(text_);
  stream.imbue(std::locale::classic());
  stream >> number;
  return number;
}

std::int32_t Value::toInt() const { return readNumber<std::int32_t>(); }
float Value::toFloat() const { return readNumber<float>(); }
double Value::toDouble() const { return readNumber<double>(); }
bool Value::toBool() const { return valueKind_ == ValueKind::boolean && text_ == "true"; }
Node* Value::clone() const { return new Value(*this); }

void Value::setNull() {
  text_.clear();
  valueKind_ = ValueKind::null;
}

void Value::set(const Value& other) {
  if (&other == this) return;
  text_ = other.text_;
  valueKind_ = other.valueKind_;
}

void Value::set(ValueKind kind, const std::string& text) {
  text_ = text;
  valueKind_ = kind;
}

void Value::set(bool value) { set(ValueKind::boolean, value ? "true" : "false"); }
void Value::set(const char* text) { set(std::string(text != nullptr ? text : "")); }
void Value::set(const std::string& text) { set(ValueKind::string, unescapeText(text)); }

// Formats as a fresh text stream in its default state does: integers in plain decimal,
// floating point with six significant digits in the %g style, always with a point and
// never grouped, whatever the process's locale.
template <class T>
void Value::setNumber(T number) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream << number;
  set(ValueKind::number, stream.str());
}

void Value::set(std::int32_t number) { setNumber(number); }
void Value::set(std::uint32_t number) { setNumber(number); }
void Value::set(std::int64_t number) { setNumber(number); }
void Value::set(std::uint64_t number) { setNumber(number); }
void Value::set(float number) { setNumber(static_cast<double>(number)); }
void Value::set(double number) { setNumber(number); }

Value& Value::operator=(const Value& other) {
  set(other);
  return *this;
}

Value& Value::operator=(const Node& other) {
  if (&other != this) set(other.asValue());
  return *this;
}

bool Value::operator==(const Value& other) const {
  return valueKind_ == other.valueKind_ && text_ == other.text_;
}

}  // namespace Jzon
