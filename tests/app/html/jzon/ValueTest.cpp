// The leaf of the JSON tree: its kinds, the texts it stores and shows, the numbers it
// formats and reads back, and equality.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app/html/jzon/Jzon.h"

namespace {

using Jzon::Value;
using Jzon::ValueKind;

// Pins down how a JSON leaf turns its input into a kind and a stored text, and how the readers go
// back from that pair. Text given without a kind is unescaped and becomes a string, text given
// with a kind is kept as it stands, and numbers and booleans are stored as formatted text. The
// conversions look at the kind first and the text second, so the tables pair a construction with
// what it must read back as. No test leaves state behind for another.
TEST(JzonValue, DefaultIsNullWithEmptyTextShownAsNull) {
  const Value v;
  EXPECT_TRUE(v.isNull());
  EXPECT_FALSE(v.isString() || v.isNumber() || v.isBool());
  EXPECT_EQ("null", v.toText());
  EXPECT_EQ(0, static_cast<std::int32_t>(v.valueKind()));
  EXPECT_EQ("", v.text());
  EXPECT_EQ(Jzon::NodeKind::value, v.kind());
  EXPECT_TRUE(Jzon::nullConstant.isNull());
}

// The numbers are pinned along with the names, so reordering the enumerators or changing their
// underlying type fails here, the size already at compile time. The 0 of the null kind is covered
// by the default value's test.
TEST(JzonValue, KindsAreTheirThirtyTwoBitNumbers) {
  static_assert(sizeof(Jzon::NodeKind) == 4 && sizeof(Jzon::ValueKind) == 4);
  EXPECT_EQ(0, static_cast<std::int32_t>(Jzon::NodeKind::object));
  EXPECT_EQ(1, static_cast<std::int32_t>(Jzon::NodeKind::array));
  EXPECT_EQ(2, static_cast<std::int32_t>(Jzon::NodeKind::value));
  EXPECT_EQ(1, static_cast<std::int32_t>(ValueKind::string));
  EXPECT_EQ(2, static_cast<std::int32_t>(ValueKind::number));
  EXPECT_EQ(3, static_cast<std::int32_t>(ValueKind::boolean));
}

struct TextCase {
  const char* given;
  const char* held;
};

TEST(JzonValue, TextIsUnescapedByTheEightShortFormsOnly) {
  const TextCase cases[] = {
      {"a\\nb", "a\nb"},
      {"ends\\", "ends\\"},
      {"\\u0041", "\\u0041"},
      {"\\\\", "\\"},
      {"\\/\\\"\\t\\b\\f\\r", "/\"\t\b\f\r"},
      {"\\x", "\\x"},
      {"\\\\n", "\\n"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.given);
    const Value fromChars(c.given);
    const Value fromString(std::string{c.given});
    EXPECT_EQ(c.held, fromChars.toText());
    EXPECT_EQ(c.held, fromString.toText());
    // A char pointer converts to bool more readily than to std::string, so this catches a set of
    // overloads that would take a literal as a boolean.
    EXPECT_TRUE(fromChars.isString());
    Value assigned;
    assigned = c.given;
    EXPECT_EQ(c.held, assigned.text());
  }
}

// Naming the kind switches off both unescaping and checking. The text "maybe\n" keeps its
// backslash and reads as false, and "007" is shown with its zeros although it reads as 7.
TEST(JzonValue, ExplicitKindKeepsTheTextAsGiven) {
  const Value v(ValueKind::boolean, "maybe\\n");
  EXPECT_TRUE(v.isBool());
  EXPECT_EQ("maybe\\n", v.toText());
  EXPECT_FALSE(v.toBool());
  Value n;
  n.set(ValueKind::number, "007");
  EXPECT_EQ("007", n.toText());
  EXPECT_EQ(7, n.toInt());
}

// Kind and text must both match: a string or a number holding "true" still reads as false.
TEST(JzonValue, ToBoolOnlyForTheBooleanTrue) {
  EXPECT_TRUE(Value(true).toBool());
  EXPECT_EQ("true", Value(true).toText());
  EXPECT_EQ("false", Value(false).toText());
  EXPECT_FALSE(Value(false).toBool());
  EXPECT_FALSE(Value("true").toBool());
  EXPECT_FALSE(Value(ValueKind::number, "true").toBool());
  EXPECT_FALSE(Value().toBool());
}

struct FormatCase {
  Value value;
  const char* text;
};

// Six significant digits are kept, so 123456 survives while 1234567 is stored as 1.23457e+06 and
// loses its last digit for good. Exponents below -4 switch to the scientific form, hence 1e-05.
TEST(JzonValue, NumbersAreFormattedAsADefaultStream) {
  const FormatCase cases[] = {
      {Value(std::int32_t{-5}), "-5"},
      {Value(std::uint32_t{4294967295u}), "4294967295"},
      {Value(std::int32_t{std::numeric_limits<std::int32_t>::min()}), "-2147483648"},
      {Value(std::int64_t{-9000000000}), "-9000000000"},
      {Value(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Value(0.1f), "0.1"},
      {Value(0.5), "0.5"},
      {Value(123456.0), "123456"},
      {Value(1234567.0), "1.23457e+06"},
      {Value(0.00001), "1e-05"},
      {Value(-2.5f), "-2.5"},
      {Value(100.0), "100"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(c.value.isNumber());
    EXPECT_EQ(c.text, c.value.toText());
  }
  Value assigned;
  assigned = 42;
  EXPECT_EQ("42", assigned.toText());
  assigned.set(1234567.0);
  EXPECT_EQ("1.23457e+06", assigned.toText());
}

struct ReadCase {
  Value value;
  std::int32_t asInt;
  double asDouble;
};

// Reading takes the longest numeric start after leading blanks, or 0 if there is none. An integer
// stops at the dot or the e, so "1e3" is 1 as an int but 1000 as a double. The first row gives 0
// because its kind is string, whatever its digits.
TEST(JzonValue, NumbersAreReadAsStreamExtractionDoes) {
  const ReadCase cases[] = {
      {Value("12"), 0, 0.0},
      {Value(ValueKind::number, "12abc"), 12, 12.0},
      {Value(ValueKind::number, "1.9"), 1, 1.9},
      {Value(ValueKind::number, "  -7"), -7, -7.0},
      {Value(ValueKind::number, "abc"), 0, 0.0},
      {Value(ValueKind::number, ""), 0, 0.0},
      {Value(ValueKind::number, "-"), 0, 0.0},
      {Value(ValueKind::number, "1e3"), 1, 1000.0},
      {Value(true), 0, 0.0},
      {Value(), 0, 0.0},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.value.text());
    EXPECT_EQ(c.asInt, c.value.toInt());
    EXPECT_DOUBLE_EQ(c.asDouble, c.value.toDouble());
    EXPECT_FLOAT_EQ(static_cast<float>(c.asDouble), c.value.toFloat());
  }
}

// Overflow clamps instead of giving 0: 99999999999 is above 2147483647, so the int is the maximum,
// while a double holds the same number exactly.
TEST(JzonValue, NumberBeyondTheTypeGivesItsLimit) {
  const Value big(ValueKind::number, "99999999999");
  EXPECT_EQ(std::numeric_limits<std::int32_t>::max(), big.toInt());
  EXPECT_EQ(std::numeric_limits<std::int32_t>::min(),
            Value(ValueKind::number, "-99999999999").toInt());
  EXPECT_DOUBLE_EQ(99999999999.0, big.toDouble());
}

// Texts are compared, not numbers, so 1 and 1.0 differ, and the formatted integer 1 equals the
// given text "1". The text counts for null as well.
TEST(JzonValue, EqualityIsKindAndTextByteForByte) {
  EXPECT_NE(Value(ValueKind::number, "1"), Value(ValueKind::number, "1.0"));
  EXPECT_NE(Value("1"), Value(ValueKind::number, "1"));
  EXPECT_EQ(Value(std::int32_t{1}), Value(ValueKind::number, "1"));
  EXPECT_EQ(Value(), Value(ValueKind::null, ""));
  EXPECT_NE(Value(), Value(ValueKind::null, "x"));
  EXPECT_EQ(Value(true), Value(ValueKind::boolean, "true"));
}

TEST(JzonValue, SetNullAndSelfAssignment) {
  Value v("text");
  v = v;
  v.set(v);
  EXPECT_EQ("text", v.text());
  // The base reference selects the overload that takes a Node, a second path on which the text
  // would be lost if the target were cleared before the source is read.
  const Jzon::Node& asNode = v;
  v = asNode;
  EXPECT_EQ("text", v.text());
  v.setNull();
  EXPECT_TRUE(v.isNull());
  EXPECT_EQ("", v.text());
}

// The kind of the node is checked before the target changes, so a refused assignment leaves the
// old text in place. The casts to Node make sure that the checked overload is the one called.
TEST(JzonValue, FromANodeOnlyWhenItIsAValue) {
  const Value source(std::int32_t{3});
  const Jzon::Node& node = source;
  const Value copy(node);
  EXPECT_EQ(source, copy);
  const Jzon::Object object;
  EXPECT_THROW(Value{static_cast<const Jzon::Node&>(object)}, Jzon::TypeException);
  Value kept("kept");
  EXPECT_THROW(kept = static_cast<const Jzon::Node&>(Jzon::Array()), Jzon::TypeException);
  EXPECT_EQ("kept", kept.text());
  try {
    kept = static_cast<const Jzon::Node&>(object);
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ("A Node was used as the wrong type", e.what());
  }
}

TEST(JzonValue, ContainerOperationsOnAValueThrowTypeException) {
  Value v(std::int32_t{1});
  EXPECT_EQ(0u, v.count());
  // The index is spelled as a size_t because a literal 0 is also a null pointer constant and could
  // match the lookup by name.
  EXPECT_THROW(v.get(std::size_t{0}), Jzon::TypeException);
  EXPECT_THROW(v.get("a"), Jzon::TypeException);
  EXPECT_THROW(v.has("a"), Jzon::TypeException);
  EXPECT_THROW(v.asObject(), Jzon::TypeException);
  EXPECT_THROW(v.asArray(), Jzon::TypeException);
  EXPECT_EQ(&v, &v.asValue());
}

struct KindCase {
  const char* text;
  Jzon::NodeKind kind;
};

// One character decides and nothing is parsed. A form feed counts as a blank but a vertical tab
// does not, so "\v[1]" is a value; so is a bracket inside quotes, because the quote comes first.
TEST(JzonValue, KindOfTextByTheFirstCharacterAfterBlanks) {
  const KindCase cases[] = {
      {"  \n [1]", Jzon::NodeKind::array}, {"\t\r\f{}", Jzon::NodeKind::object},
      {"", Jzon::NodeKind::value},         {"   ", Jzon::NodeKind::value},
      {"\v[1]", Jzon::NodeKind::value},    {"5", Jzon::NodeKind::value},
      {"\"[\"", Jzon::NodeKind::value},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.kind, Jzon::Node::kindOfText(c.text));
  }
}

}  // namespace
