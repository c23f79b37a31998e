// What the writer produces is JSON to the decoders the page scripts and tools use:
// generated trees with texts of every byte value and numbers of every width, read by
// python3's json.loads and by node's JSON.parse, decode to the same texts and numbers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/html/jzon/Jzon.h"
#include "support/UnitRoot.h"

namespace {

using Jzon::Array;
using Jzon::Node;
using Jzon::Object;
using Jzon::Value;
using Jzon::ValueKind;

// Writes random Jzon trees to files and has a Python script decode them and compare the results
// with expectations made alongside. TreeMaker appends the expected lines during the same walk that
// builds the tree, so both follow one order. The test saves each tree as a numbered .json and
// .expect pair, then runs the script once with the directory and the number of pairs. Texts travel
// as two hex digits per byte, so a newline, written 0a, cannot break the line format.
std::string hexOf(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xe9 would be negative and so would the table index. As
    // unsigned it gives e and then 9.
    const auto byte = static_cast<unsigned char>(c);
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0x0f];
  }
  return hex;
}

// Random trees and the lines json_decoders.py expects of them.
class TreeMaker {
 public:
  explicit TreeMaker(std::uint32_t seed) : random_(seed) {}

  std::unique_ptr<Node> tree(int depth, std::string& expect) {
    // Depth 0 allows only a leaf, which ends the recursion. Above it, 0 makes an object, 1 an
    // array, and 2 or 3 a leaf.
    const int pick = depth == 0 ? 2 : below(4);
    if (pick == 0) {
      auto object = std::make_unique<Object>();
      expect += "{\n";
      const int n = below(6);
      for (int i = 0; i < n; ++i) {
        // Names differ within one object, because json.loads and JSON.parse keep only the last of
        // several equal names.
        const std::string name = "k" + std::to_string(i);
        expect += "k " + hexOf(name) + "\n";
        // The name line has to be in place before this call, which appends the child's own lines.
        // The temporary subtree is freed after add has copied it.
        object->add(name, *tree(depth - 1, expect));
      }
      expect += "}\n";
      return object;
    }
    if (pick == 1) {
      auto array = std::make_unique<Array>();
      expect += "[\n";
      const int n = below(6);
      for (int i = 0; i < n; ++i) array->add(*tree(depth - 1, expect));
      expect += "]\n";
      return array;
    }
    auto value = std::make_unique<Value>(leaf());
    expect += expectOf(*value);
    return value;
  }

  // A text holding every byte value once, in a random order.
  std::string everyByte() {
    std::string text;
    // The counter is an int because a char could never reach 256, and the loop would not end.
    for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
    std::shuffle(text.begin(), text.end(), random_);
    return text;
  }

 private:
  // The distribution includes both ends, hence n - 1. n has to be at least 1.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  Value leaf() {
    // Picks 8 and 9 both fall through to the random string, so about one leaf in five is a string.
    switch (below(10)) {
      case 0: return Value();
      case 1: return Value(below(2) == 1);
      case 2: return Value(static_cast<std::int32_t>(random_()));
      case 3: return Value(static_cast<std::uint32_t>(random_()));
      case 4: return Value(static_cast<std::int64_t>(wide()));
      case 5: return Value(wide());
      // The magnitude stays below 10^31, well inside the range of float, so the cast cannot give
      // an infinity, which JSON cannot express. The double below stays under 10^301 for the same
      // reason.
      case 6: return Value(static_cast<float>(scaled(30)));
      case 7: return Value(scaled(300));
      default: break;
    }
    std::string text;
    const int length = below(24);
    for (int i = 0; i < length; ++i) text += static_cast<char>(below(256));
    // Stored as it is, so that the writer sees every byte.
    return Value(ValueKind::string, text);
  }

  // Widening comes before the shift, since shifting a 32-bit value by 32 is undefined.
  std::uint64_t wide() { return (std::uint64_t{random_()} << 32) | random_(); }

  // A finite number of either sign between 10^-exponent and 10^exponent.
  double scaled(int exponent) {
    const double mantissa = std::uniform_real_distribution<double>(-10.0, 10.0)(random_);
    // For exponent 30, below(61) gives 0 to 60, so the power runs from -30 to 30.
    return mantissa * std::pow(10.0, below(2 * exponent + 1) - exponent);
  }

  static std::string expectOf(const Value& v) {
    switch (v.valueKind()) {
      case ValueKind::null: return "z\n";
      case ValueKind::boolean: return "b " + v.text() + "\n";
      case ValueKind::number: return "n " + v.text() + "\n";
      case ValueKind::string: break;
    }
    return "s " + hexOf(v.text()) + "\n";
  }

  std::mt19937 random_;
};

TEST(JzonInterop, PythonAndNodeDecodeEveryWrittenTree) {
  qntest::UnitRoot dir;
  // The fixed seed repeats the same documents on each run with the same standard library, so a
  // failure can be reproduced.
  TreeMaker maker(20261227);
  const Jzon::WriteStyle styles[] = {Jzon::indentedStyle, Jzon::WriteStyle{false, false, false, 0},
                                     Jzon::WriteStyle{false, true, false, 2}};
  int count = 0;
  // Both files take their name from one counter value, which pairs them for the script. The
  // counter ends at 301: the text of every byte and 300 trees.
  auto save = [&](const Node& root, const std::string& expect, const Jzon::WriteStyle& style) {
    const std::string name = "/doc" + std::to_string(count++);
    Jzon::FileWriter::writeFile(dir.real(name + ".json"), root, style);
    dir.writeFile(name + ".expect", expect);
  };

  std::string expect;
  const std::string every = maker.everyByte();
  save(Value(ValueKind::string, every), "s " + hexOf(every) + "\n", Jzon::indentedStyle);
  for (int i = 0; i < 300; ++i) {
    // tree only appends, so lines of the previous document would otherwise stay in the
    // expectation.
    expect.clear();
    const std::unique_ptr<Node> root = maker.tree(4, expect);
    save(*root, expect, styles[i % 3]);
  }

  int status = -1;
  const std::string report = qntest::commandOutput(
      {"/usr/bin/python3", QN_SOURCE_DIR "/tests/app/html/jzon/json_decoders.py", dir.path(),
       std::to_string(count)},
      &status, {}, true);
  EXPECT_EQ(0, status) << report;
  // The exact count makes the test fail if the script reports fewer documents than were saved.
  EXPECT_EQ("ok " + std::to_string(count) + "\n", report);
}

}  // namespace
