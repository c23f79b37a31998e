// The writer's layouts: the web interface's indented style byte for byte, the single-line
// and the bare layouts, root values, and the file form.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/html/jzon/Jzon.h"
#include "support/UnitRoot.h"

namespace {

using Jzon::Array;
using Jzon::Node;
using Jzon::Object;
using Jzon::Value;
using Jzon::WriteStyle;

// Builds small trees, writes them and compares the complete text, so a single blank or line break
// out of place shows up. The helper constructs a writer, runs write() and only then asks for
// result(), which is empty before the first write. The layout tests share one example tree and
// vary only the style, while the file tests compare what is on disk with the in-memory text.
std::string written(const Node& root, const WriteStyle& style = Jzon::indentedStyle) {
  Jzon::Writer writer(root, style);
  writer.write();
  return writer.result();
}

// The object of the layout examples: a is 1, b is [true, "x"].
Object example() {
  Array b;
  b.add(true);
  b.add("x");
  Object root;
  root.add("a", 1);
  root.add("b", b);
  return root;
}

TEST(JzonWriter, IndentedStyleWritesTheSevenLines) {
  EXPECT_EQ(
      "{\n"
      "\t\"a\": 1,\n"
      "\t\"b\": [\n"
      "\t\ttrue,\n"
      "\t\t\"x\"\n"
      "\t]\n"
      "}",
      written(example()));
}

// The first style field turns line breaks on. Without them the indent widths 4 and 3 leave no
// trace; with them, width 2 gives two blanks a level and width 0 none. The spaced single line also
// puts a blank inside each bracket, where a line break would stand otherwise.
TEST(JzonWriter, SingleLineAndBareLayouts) {
  EXPECT_EQ("{ \"a\": 1, \"b\": [ true, \"x\" ] }",
            written(example(), WriteStyle{false, true, true, 4}));
  EXPECT_EQ("{\"a\":1,\"b\":[true,\"x\"]}", written(example(), WriteStyle{false, false, false, 3}));
  EXPECT_EQ("{\n\"a\": 1,\n\"b\": [\ntrue,\n\"x\"\n]\n}",
            written(example(), WriteStyle{true, true, true, 0}));
  EXPECT_EQ("{\n  \"a\":1,\n  \"b\":[\n    true,\n    \"x\"\n  ]\n}",
            written(example(), WriteStyle{true, false, false, 2}));
}

// The break after the opening bracket and the one before the closing bracket are both written even
// with nothing between them, which leaves an empty line. The nested closing bracket still gets the
// tab of its own level.
TEST(JzonWriter, EmptyContainers) {
  EXPECT_EQ("{\n\n}", written(Object()));
  EXPECT_EQ("[\n\n]", written(Array()));
  Object holder;
  holder.add("list", Array());
  EXPECT_EQ("{\n\t\"list\": [\n\n\t]\n}", written(holder));
}

struct RootCase {
  Value root;
  const char* text;
};

// String values are escaped again on the way out: "a\nb" is held with a real line feed and returns
// to the short form. Number texts go out as held, so 007 keeps its zeros.
TEST(JzonWriter, RootValuesAndValueTexts) {
  const RootCase cases[] = {
      {Value("a\\nb"), "\"a\\nb\""},
      {Value(), "null"},
      {Value(false), "false"},
      {Value(Jzon::ValueKind::number, "007"), "007"},
      {Value("http://unit/x"), "\"http:\\/\\/unit\\/x\""},
      {Value(std::string("\x01\x80\xff")), "\"\\u0001\x80\xff\""},
      {Value(std::string("tab\tquote\"")), "\"tab\\tquote\\\"\""},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, written(c.root));
  }
}

TEST(JzonWriter, NamesAreWrittenAsStored) {
  Object root;
  root.add("say \"x\" \\ /", 1);
  EXPECT_EQ("{\"say \"x\" \\ /\":1}", written(root, WriteStyle{false, false, false, 0}));
}

// The writer refers to the tree instead of copying it, so the tree must outlive the writer, and
// the added 2 appears at the next write(). Until then result() keeps the old text, even after
// setStyle(). A second write() replaces the text and does not append.
TEST(JzonWriter, EachWriteStartsAfreshFromTheTreeAsItIsNow) {
  Array root;
  root.add(1);
  Jzon::Writer writer(root, Jzon::indentedStyle);
  writer.write();
  writer.write();
  EXPECT_EQ("[\n\t1\n]", writer.result());
  root.add(2);
  writer.setStyle(WriteStyle{false, false, false, 0});
  EXPECT_EQ("[\n\t1\n]", writer.result());
  writer.write();
  EXPECT_EQ("[1,2]", writer.result());
  EXPECT_EQ("", Jzon::Writer(root, Jzon::indentedStyle).result());
}

TEST(JzonWriter, NestedLevelsIndentByTheirDepth) {
  Object leaf;
  leaf.add("k", "v");
  Array middle;
  middle.add(leaf);
  Object root;
  root.add("m", middle);
  EXPECT_EQ("{\n\t\"m\": [\n\t\t{\n\t\t\t\"k\": \"v\"\n\t\t}\n\t]\n}", written(root));
}

TEST(JzonFileWriter, WritesTheTextAloneAndIsSilentOnFailure) {
  qntest::UnitRoot dir;
  const std::string path = dir.real("/out.json");
  // The old content is longer than the new, so a writer that failed to truncate the file would
  // leave a tail behind.
  dir.writeFile("/out.json", "an older and much longer content of the file");
  Jzon::FileWriter::writeFile(path, example(), Jzon::indentedStyle);
  EXPECT_EQ(written(example()), dir.readFile("/out.json"));
  Jzon::FileWriter(path).write(Value(std::int32_t{5}), Jzon::indentedStyle);
  EXPECT_EQ("5", dir.readFile("/out.json"));

  // Missing parent directories are not created, and the failed open does not reach the caller as
  // an exception.
  const std::string missing = dir.real("/no/such/dir/out.json");
  EXPECT_NO_THROW(Jzon::FileWriter::writeFile(missing, example(), Jzon::indentedStyle));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
