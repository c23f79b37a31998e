// Objects and arrays: lookup, duplicate names, removal, the exceptions of a missing child
// or a wrong kind, iteration in insertion order and the copies every add makes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/html/jzon/Jzon.h"

namespace {

using Jzon::Array;
using Jzon::Node;
using Jzon::Object;
using Jzon::Value;

// Checks Jzon's Object and Array through their public calls, mostly by comparing the texts of
// their children. The helper flattens an object into name=text strings in iteration order, so one
// vector comparison covers names, values, order and duplicates at once. It calls toText on each
// child, which throws for a container, so it suits only objects whose children are plain values.
// Each test builds its own containers and shares no state with the others.
std::vector<std::string> names(const Object& object) {
  std::vector<std::string> seen;
  for (const auto& entry : object) seen.push_back(entry.first + "=" + entry.second.toText());
  return seen;
}

TEST(JzonContainer, MissingChildThrowsNotFound) {
  Array empty;
  // A bare 0 is also a null pointer constant and could be taken for a name, so the index is
  // spelled as a size_t. Other numbers, as in get(1), have no such second reading.
  EXPECT_THROW(empty.get(std::size_t{0}), Jzon::NotFoundException);
  // Removing past the end does nothing, unlike get, which throws for the same index.
  empty.remove(0);
  EXPECT_EQ(0u, empty.count());
  Object object;
  object.add("a", 1);
  EXPECT_TRUE(object.has("a"));
  EXPECT_FALSE(object.has("b"));
  try {
    object.get("b");
    // Without this line a get that returned normally would let the test pass. The handler takes
    // std::out_of_range, so the thrown type has to be catchable as that too.
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("The node could not be found", e.what());
  }
  Array one;
  one.add("x");
  EXPECT_EQ("x", one.get(std::size_t{0}).toText());
  EXPECT_THROW(one.get(1), Jzon::NotFoundException);
}

TEST(JzonContainer, WrongKindOperationsThrowTypeException) {
  Object object;
  Array array;
  EXPECT_THROW(object.get(std::size_t{0}), Jzon::TypeException);
  EXPECT_THROW(array.get("a"), Jzon::TypeException);
  EXPECT_THROW(array.has("a"), Jzon::TypeException);
  EXPECT_THROW(object.toText(), Jzon::TypeException);
  EXPECT_THROW(array.toInt(), Jzon::TypeException);
  EXPECT_THROW(object.toBool(), Jzon::TypeException);
  EXPECT_THROW(object.toDouble(), Jzon::TypeException);
  EXPECT_THROW(array.toFloat(), Jzon::TypeException);
  EXPECT_THROW(object.asArray(), Jzon::TypeException);
  EXPECT_THROW(array.asObject(), Jzon::TypeException);
  EXPECT_THROW(array.asValue(), Jzon::TypeException);
  // The cast hides the static type, so the mismatch can only be found at run time from the node's
  // kind.
  EXPECT_THROW(Object{static_cast<const Node&>(array)}, Jzon::TypeException);
  EXPECT_THROW(Array{static_cast<const Node&>(object)}, Jzon::TypeException);
  EXPECT_FALSE(object.isNull() || object.isString() || object.isNumber() || object.isBool());
  EXPECT_EQ(Jzon::NodeKind::object, object.kind());
  EXPECT_EQ(Jzon::NodeKind::array, array.kind());
}

TEST(JzonContainer, DuplicateNamesKeepOrderAndTheFirstIsFound) {
  Object object;
  object.add("n", 1);
  object.add("m", 2);
  object.add("n", 3);
  EXPECT_EQ(3u, object.count());
  EXPECT_EQ((std::vector<std::string>{"n=1", "m=2", "n=3"}), names(object));
  EXPECT_EQ("1", object.get("n").toText());
  // Only the first match goes: n=1 is removed and n=3 becomes the entry that get finds.
  object.remove("n");
  EXPECT_EQ((std::vector<std::string>{"m=2", "n=3"}), names(object));
  EXPECT_EQ("3", object.get("n").toText());
  object.remove("absent");
  EXPECT_EQ(2u, object.count());
  object.clear();
  EXPECT_EQ(0u, object.count());
  EXPECT_TRUE(object.begin() == object.end());
}

TEST(JzonContainer, ArrayRemoveClosesTheGap) {
  Array array;
  for (int i = 0; i < 4; ++i) array.add(i);
  // From 0, 1, 2, 3 this drops the 1 and moves 2 and 3 down. Index 7 is then out of range and
  // changes nothing.
  array.remove(1);
  array.remove(7);
  std::string seen;
  for (const Node& child : array) seen += child.toText();
  EXPECT_EQ("023", seen);
  array.clear();
  EXPECT_TRUE(array.begin() == array.end());
}

TEST(JzonContainer, ChildrenCanBeChangedThroughIteration) {
  Array array;
  array.add(1);
  for (Node& child : array) child.asValue() = "changed";
  EXPECT_EQ("changed", array.get(std::size_t{0}).toText());
  Object object;
  object.add("a", 1);
  // The entry is a copy of the pair, yet the write reaches the object, so its second part has to
  // refer to the stored child.
  for (auto entry : object) entry.second.asValue() = 2;
  EXPECT_EQ("2", object.get("a").toText());
}

TEST(JzonContainer, EveryAddIsAnIndependentDeepCopy) {
  auto inner = std::make_unique<Object>();
  inner->add("v", "before");
  Array first;
  Object second;
  first.add(*inner);
  second.add("inner", *inner);
  Value leaf("leaf");
  first.add(leaf);
  leaf = "changed";
  inner->get("v").asValue() = "after";
  first.get(std::size_t{0}).get("v").asValue() = "first";
  EXPECT_EQ("before", second.get("inner").get("v").toText());
  // Destroying the source shows that neither container points into it. By now the three copies
  // differ: inner held "after", first holds "first" and second holds "before".
  inner.reset();
  EXPECT_EQ("first", first.get(std::size_t{0}).get("v").toText());
  EXPECT_EQ("leaf", first.get(1).toText());

  const Object copied(second);
  second.get("inner").get("v").asValue() = "original";
  EXPECT_EQ("before", copied.get("inner").get("v").toText());
  Object assigned;
  assigned.add("gone", 0);
  // Assignment replaces the old content instead of merging with it, so "gone" disappears.
  assigned = copied;
  EXPECT_FALSE(assigned.has("gone"));
  EXPECT_EQ("before", assigned.get("inner").get("v").toText());

  // The caller owns what clone returns. Clearing the source first proves that the clone has its
  // own children.
  std::unique_ptr<Node> cloned(first.clone());
  first.clear();
  EXPECT_EQ(2u, cloned->count());
  EXPECT_EQ("first", cloned->get(std::size_t{0}).get("v").toText());
  const Array fromNode(static_cast<const Node&>(*cloned));
  EXPECT_EQ(2u, fromNode.count());
}

}  // namespace
