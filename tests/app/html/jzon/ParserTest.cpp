// The lenient parser: what the words, strings, comments and blanks of a text become, each
// error text of the assembling, parses into each kind of root, and the file reader.
#include <memory>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/html/jzon/Jzon.h"
#include "support/UnitRoot.h"

namespace {

using Jzon::Array;
using Jzon::Node;
using Jzon::Object;
using Jzon::Value;

// The tree in the bare layout, for comparing whole results at once.
std::string bare(const Node& root) {
  Jzon::Writer writer(root, Jzon::WriteStyle{false, false, false, 0});
  writer.write();
  return writer.result();
}

// One text parsed into a fresh root of the given kind. The result is checked after a failure too,
// because entries finished before the error stay in the root: "[1, +1]" fails and still leaves
// [1].
struct ParseCase {
  const char* text;
  Jzon::NodeKind root;
  bool parsed;
  const char* error;   // the parser's error text
  const char* result;  // the root afterwards, in the bare layout
};

constexpr auto kObject = Jzon::NodeKind::object;
constexpr auto kArray = Jzon::NodeKind::array;
constexpr auto kValue = Jzon::NodeKind::value;

const ParseCase kCases[] = {
    {"{\"a\":1}", kObject, true, "", "{\"a\":1}"},
    {"{\"a\":1}", kArray, false, "The given root node is not an object", "[]"},
    {"[1]", kObject, false, "The given root node is not an array", "{}"},
    {"5", kObject, false, "The given root node is not a value", "{}"},
    {"[null, Null, NULL, nUlL, True, fAlSe]", kArray, true, "", "[null,null,null,null,true,false]"},
    {"[\"a\\nb\"]", kArray, true, "", "[\"a\\nb\"]"},
    {"{\"a\\nb\": 1}", kObject, true, "", "{\"a\\nb\":1}"},
    {"[\"back\\\\\", 2]", kArray, true, "", "[\"back\\\\\",2]"},
    {"[\"q\\\"uote\"]", kArray, true, "", "[\"q\\\"uote\"]"},
    {"}", kObject, false, "Found end of object or array without beginning", "{}"},
    {"]", kArray, false, "Found end of object or array without beginning", "[]"},
    {"{]", kObject, false, "Mismatched end and beginning of array", "{}"},
    {"[}", kArray, false, "Mismatched end and beginning of object", "[]"},
    {"[1 2]", kArray, true, "", "[12]"},
    {"[tr ue]", kArray, true, "", "[true]"},
    {"[1,,2]", kArray, true, "", "[1,2]"},
    {"[- 1.2.3 --1]", kArray, true, "", "[-1.2.3--1]"},
    {"[-, 1.2.3, --1]", kArray, true, "", "[-,1.2.3,--1]"},
    {"[1e5]", kArray, false, "Unknown token: 1e5", "[]"},
    {"[1, +1]", kArray, false, "Unknown token: +1", "[1]"},
    {"[0x10]", kArray, false, "Unknown token: 0x10", "[]"},
    {"{1: 2}", kObject, false, "A name has to be a string", "{}"},
    {"{\"a\" 1 \"b\": 2}", kObject, true, "", "{\"\":\"a\",\"\":1,\"b\":2}"},
    {"[\"n\": 1]", kArray, true, "", "[1]"},
    {"[1 \"x\" tr ue\"y\"]", kArray, true, "", "[1,\"x\",true,\"y\"]"},
    {"[ab\"x\"]", kArray, false, "Unknown token: ab", "[]"},
    {"{\"o\": {\"p\": [1, {}]}, \"q\": []}", kObject, true, "", "{\"o\":{\"p\":[1,{}]},\"q\":[]}"},
    {"{\"a\": 1, \"b\": [2, {\"c\": 3]", kObject, false, "Mismatched end and beginning of array",
     "{\"a\":1}"},
    {"{\"a\": 1, \"b\": [2", kObject, true, "", "{\"a\":1}"},
    {"   \n\t ", kObject, true, "", "{}"},
    {"/* nothing */ // at all", kArray, true, "", "[]"},
    {"42 ", kValue, true, "", "42"},
    {"42 /* then a comment */", kValue, true, "", "42"},
    {"\"a\\u0041\"", kValue, true, "", "\"a\\\\u0041\""},
    {"tRuE", kValue, true, "", "true"},
    {"[1]", kValue, false, "The given root node is not an array", "null"},
    {"5 {}", kValue, false, "Can only add elements to objects and arrays", "5"},
    {"\"a\" \"b\"", kValue, false, "Can only add elements to objects and arrays", "\"a\""},
    {"[/* a */ 1 /*/ still in the comment */, 2 // line\n, 3]", kArray, true, "", "[1,2,3]"},
    {"[1 /* joins */ 2]", kArray, true, "", "[12]"},
    {"[1 /* never closed ]", kArray, true, "", "[1]"},
    {"[a/b]", kArray, false, "Unknown token: a/b", "[]"},
    {"[1/]", kArray, false, "Unknown token: 1/", "[]"},
    {"[\"never closed", kArray, true, "", "[\"never closed\"]"},
    {"{} {\"again\": 1}", kObject, true, "", "{\"again\":1}"},
};

// The caller owns the returned node. The value case leaves the switch for the last return, so
// every path returns a root.
Node* makeRoot(Jzon::NodeKind kind) {
  switch (kind) {
    case Jzon::NodeKind::object: return new Object;
    case Jzon::NodeKind::array: return new Array;
    case Jzon::NodeKind::value: break;
  }
  return new Value;
}

TEST(JzonParser, CasesWithTheirResultsAndErrors) {
  for (const ParseCase& c : kCases) {
    // Prints the text of the row with a failure, since all rows share the same checks.
    SCOPED_TRACE(c.text);
    std::unique_ptr<Node> root(makeRoot(c.root));
    Jzon::Parser parser(c.text);
    EXPECT_EQ(c.parsed, parser.parse(*root));
    // Checked for successful rows too, where the error has to be empty.
    EXPECT_EQ(c.error, parser.error());
    EXPECT_EQ(c.result, bare(*root));
  }
}

TEST(JzonParser, ParsedValuesHaveTheirKindsAndTexts) {
  Array root;
  // The assertions stop the test here, because the lines below index into the children.
  ASSERT_TRUE(Jzon::Parser("[007, \"x\", NULL, TRUE, -0.5]").parse(root));
  ASSERT_EQ(5u, root.count());
  // A number keeps its text as written, so the leading zeros survive and are not reduced to 7.
  EXPECT_EQ(Value(Jzon::ValueKind::number, "007"), root.get(std::size_t{0}).asValue());
  EXPECT_EQ(Value("x"), root.get(1).asValue());
  EXPECT_TRUE(root.get(2).isNull());
  EXPECT_TRUE(root.get(3).toBool());
  EXPECT_DOUBLE_EQ(-0.5, root.get(4).toDouble());
}

TEST(JzonParser, EntriesAreAppendedToTheRootsContent) {
  Object root;
  root.add("kept", 1);
  // Parsing does not clear the root. The second "kept" is added behind the first, not written over
  // it.
  ASSERT_TRUE(Jzon::Parser("{\"kept\": 2, \"new\": 3}").parse(root));
  EXPECT_EQ("{\"kept\":1,\"kept\":2,\"new\":3}", bare(root));
}

TEST(JzonParser, AParserParsesItsTextAfreshEachTime) {
  Jzon::Parser parser("[1, }");
  Array first;
  EXPECT_FALSE(parser.parse(first));
  EXPECT_EQ("Mismatched end and beginning of object", parser.error());
  // The next parse has to drop the error left by the failed one as well as use the new text.
  parser.setText("[2]");
  Array second;
  EXPECT_TRUE(parser.parse(second));
  EXPECT_EQ("", parser.error());
  EXPECT_EQ("[2]", bare(second));
  // The same text is read again from its start, and its element is appended to the root that
  // already holds a 2, giving [2,2].
  EXPECT_TRUE(parser.parse(second));
  EXPECT_EQ("[2,2]", bare(second));
  // A parser without a text succeeds and adds nothing, like one given only blanks.
  Jzon::Parser empty;
  Object untouched;
  EXPECT_TRUE(empty.parse(untouched));
  EXPECT_EQ(0u, untouched.count());
}

TEST(JzonParser, WrittenTreesReadBackTheSame) {
  Array list;
  // The text mixes what the writer has to escape, such as control bytes, quote and backslash, with
  // a two-byte UTF-8 character that has to come back unchanged.
  list.add(Value(Jzon::ValueKind::string, "\x01 \"\\/\n\t\b\f\r \x7f \xc3\xa9"));
  list.add(std::int32_t{-12});
  list.add(Value());
  Object root;
  root.add("list", list);
  root.add("flag", false);
  // Both layouts have to read back to the same tree, so the indentation must not leak into names
  // or values.
  for (const Jzon::WriteStyle& style :
       {Jzon::indentedStyle, Jzon::WriteStyle{false, false, false, 0}}) {
    Jzon::Writer writer(root, style);
    writer.write();
    Object back;
    ASSERT_TRUE(Jzon::Parser(writer.result()).parse(back)) << writer.result();
    // The \u0001 form is not decoded on the way back; everything else is.
    EXPECT_EQ("\\u0001 \"\\/\n\t\b\f\r \x7f \xc3\xa9",
              back.get("list").get(std::size_t{0}).toText());
    EXPECT_EQ("-12", back.get("list").get(1).toText());
    EXPECT_TRUE(back.get("list").get(2).isNull());
    EXPECT_FALSE(back.get("flag").toBool());
    EXPECT_TRUE(back.get("flag").isBool());
  }
}

TEST(JzonFileReader, ReadsAFileIntoTheRoot) {
  qntest::UnitRoot dir;
  dir.writeFile("/doc.json", "\n {\"a\": [1, 2], \"b\": \"x\"} // settings\n");
  Jzon::FileReader reader(dir.real("/doc.json"));
  // The file is loaded by the constructor, so a load error would already show here, before any
  // read.
  EXPECT_EQ("", reader.error());
  // The kind is known before reading, so a caller can choose a fitting root. The leading newline
  // and blank are skipped.
  EXPECT_EQ(Jzon::NodeKind::object, reader.kindOfText());
  Object root;
  EXPECT_TRUE(reader.read(root));
  EXPECT_EQ("{\"a\":[1,2],\"b\":\"x\"}", bare(root));

  Array wrong;
  EXPECT_FALSE(Jzon::FileReader::readFile(dir.real("/doc.json"), wrong));
  // The static readFile gives only a bool, so a reader object is needed to see the error text.
  Jzon::FileReader again(dir.real("/doc.json"));
  EXPECT_FALSE(again.read(wrong));
  EXPECT_EQ("The given root node is not an object", again.error());
  // After a failed read this reader refuses even a root of the right kind. Another attempt needs a
  // new reader.
  EXPECT_FALSE(again.read(root));

  dir.writeFile("/empty.json", "");
  Jzon::FileReader empty(dir.real("/empty.json"));
  EXPECT_EQ(Jzon::NodeKind::value, empty.kindOfText());
  // An empty file loads and reads successfully into a root of another kind, adding nothing. The
  // count of 0 also shows that the two failed reads above left the array empty.
  EXPECT_TRUE(empty.read(wrong));
  EXPECT_EQ(0u, wrong.count());
}

struct UnloadableCase {
  const char* what;
  std::string path;
};

TEST(JzonFileReader, OnlyARegularFileLoads) {
  qntest::UnitRoot dir;
  // Writing a file below /sub provides the directory for the directory case.
  dir.writeFile("/sub/x", "");
  ASSERT_EQ(0, mkfifo(dir.real("/pipe").c_str(), 0600));
  // Each path would go wrong in its own way if simply opened and read: /dev/zero never ends,
  // /dev/null looks like an empty file, and a blocking open of the pipe waits for a writer. A
  // reader that accepted the last would hang the test, not fail it.
  const UnloadableCase cases[] = {
      {"missing", dir.real("/no-such-file.json")},
      {"directory", dir.real("/sub")},
      {"zero device", "/dev/zero"},
      {"null device", "/dev/null"},
      {"pipe without a writer", dir.real("/pipe")},
  };
  for (const UnloadableCase& c : cases) {
    SCOPED_TRACE(c.what);
    Jzon::FileReader reader(c.path);
    EXPECT_EQ("Failed to load file", reader.error());
    Object root;
    // An entry put in beforehand shows that a failed read neither clears nor changes the root.
    root.add("kept", 1);
    EXPECT_FALSE(reader.read(root));
    EXPECT_EQ("Failed to load file", reader.error());
    EXPECT_EQ("{\"kept\":1}", bare(root));
    // An unloadable file reports the same kind as an empty one, so only error() tells the two
    // apart.
    EXPECT_EQ(Jzon::NodeKind::value, reader.kindOfText());
    EXPECT_FALSE(Jzon::FileReader::readFile(c.path, root));
  }
}

}  // namespace
