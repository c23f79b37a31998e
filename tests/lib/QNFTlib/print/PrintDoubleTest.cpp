// Floating-point output of the printer under both rules of the process, checked
// against python3's %-formatting, and the float fields of the format.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"
#include "RecordingDevice.h"
#include "support/UnitRoot.h"

using printtest::RecordingDevice;

namespace {

// One value with the format to print it in. Precisions outside the accepted range are allowed, to
// show how they are clamped. Under the digits rule the model ignores letter, point and sign.
struct Case {
  double value;
  int precision;  // float precision (printf rule) or the precision field (digits rule)
  char letter;
  char point;
  char sign;
  int width;
  char fill;
};

// The reference text of each case from python3: '%.*<letter>' for the printf rule,
// gcvt's '%.*g' (glibc converts at most 17 digits) shortened to fit for the
// significant-digit rule.
std::vector<std::string> pythonTexts(const std::vector<Case>& cases, bool digitsRule) {
  qntest::UnitRoot root;
  const std::string input = root.path() + "/cases.txt";
  {
    // The inner block ends the stream's life, and so flushes the file, before python reads it.
    std::ofstream out(input);
    out.precision(17);
    // Hexfloat carries the double exactly, so python formats the same bits the printer gets. The
    // characters are written as codes because the fill may be a space and the sign may be 0.
    for (const Case& c : cases)
      out << std::hexfloat << c.value << std::defaultfloat << ' ' << c.precision << ' '
          << int(c.letter) << ' ' << int(c.point) << ' ' << int(c.sign) << ' ' << c.width << ' '
          << int(c.fill) << '\n';
  }
  // Under the digits rule p is both the starting digit count and the longest text allowed; digits
  // are dropped until the text fits. For 1/3 with precision 9, p is 10: ten digits give 12
  // characters, nine give 11, and eight give "0.33333333", which fits. Under the printf rule the
  // precision is clamped to 0..30, so 1.5 with 'f' and -3 becomes "2". A sign character goes only
  // before values whose sign bit is clear, which leaves out -0.0, and not before NaN.
  const std::string script = R"PY(
import math, sys
digits_rule = sys.argv[2] == "1"
for line in open(sys.argv[1]):
    v, prec, letter, point, sign, width, fill = line.split()
    v = float.fromhex(v); prec = int(prec); width = int(width)
    letter, point, sign, fill = chr(int(letter)), chr(int(point)), int(sign), chr(int(fill))
    if digits_rule:
        p = 10 if prec <= 9 else (23 if prec > 24 else prec)
        n = p
        t = '%.*g' % (min(n, 17), v)
        while len(t) > p and n > 1:
            n -= 1
            t = '%.*g' % (min(n, 17), v)
    else:
        t = ('%.*' + letter) % (min(max(prec, 0), 30), v)
        if point != '.':
            t = t.replace('.', point, 1)
        if sign and not math.isnan(v) and math.copysign(1.0, v) > 0:
            t = chr(sign) + t
    if width > 0:
        t = fill * (width - len(t)) + t
    elif width < 0:
        t = t + fill * (-width - len(t))
    print(t.encode().hex() or '-')
)PY";
  const std::string scriptPath = root.path() + "/model.py";
  // The temporary stream is destroyed at the end of this statement, so the script is complete on
  // disk before it is run.
  std::ofstream(scriptPath) << script;
  std::istringstream lines(
      qntest::commandOutput({"python3", scriptPath, input, digitsRule ? "1" : "0"}));
  std::vector<std::string> texts;
  std::string hex;
  // Extraction skips blank lines, so the script sends '-' for an empty text; otherwise later texts
  // would move up and be compared with the wrong case.
  while (lines >> hex) {
    std::string text;
    for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
      text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    texts.push_back(text);
  }
  return texts;
}

// Prints one case on a fresh printer, so no field carries over from the case before. Letter and
// point are set only under the printf rule, but width, fill and sign are set under both.
std::string printed(const Case& c, bool digitsRule) {
  RecordingDevice device;
  QNTprint p(&device);
  p.setWidth(c.width).setFill(c.fill).setSign(c.sign);
  if (digitsRule) {
    p.setPrecision(c.precision);
  } else {
    p.setFloatFormat(c.precision, c.letter, c.point);
  }
  p << c.value;
  return device.text;
}

std::vector<Case> cases() {
  const double inf = std::numeric_limits<double>::infinity();
  // Chosen by hand for clamped precisions, infinities, NaN, negative zero, the smallest denormal
  // and very long texts: 1e300 with 30 decimals takes 332 characters.
  std::vector<Case> all = {
      {2.5, 6, 'g', '.', 0, 0, ' '},
      {2.5, 3, 'f', ',', 0, 0, ' '},
      {1.5, 6, 'g', '.', '+', 6, ' '},
      {-1.5, 6, 'g', '.', '+', 6, ' '},
      {1.5, 40, 'f', '.', 0, 0, ' '},
      {1.5, -3, 'f', '.', 0, 0, ' '},
      {1e300, 30, 'f', '.', 0, 0, ' '},
      {-1.7976931348623157e308, 30, 'f', '.', '+', 0, ' '},
      {0.1, 30, 'e', '.', ' ', -40, '*'},
      {123456789.0, 2, 'E', ',', 0, 50, '0'},
      {-0.0, 6, 'g', '.', '+', 0, ' '},
      {0.0, 0, 'f', '.', '+', -5, '.'},
      {inf, 6, 'f', '.', '+', 8, ' '},
      {-inf, 6, 'g', '.', '+', 8, ' '},
      {std::nan(""), 6, 'g', '.', '+', -6, '_'},
      {5e-324, 30, 'g', '.', 0, 0, ' '},
      {1234.5678, 3, 'G', ';', 0, 0, ' '},
      {99.999, 1, 'F', '.', 0, 100, 'x'},
      {3.0, 0, 'g', '.', 0, 0, ' '},
      {1e-5, 6, 'g', '.', 0, 0, ' '},
      {123456.0, 24, 'g', '.', 0, 0, ' '},
      {1.0 / 3.0, 9, 'g', '.', 0, 0, ' '},
      {2.0 / 3.0, 25, 'g', '.', 0, 0, ' '},
      {1e22, 12, 'g', '.', 0, -30, ' '},
      {-123.456e-100, 17, 'e', '.', 0, 0, ' '},
  };
  std::mt19937_64 rng(21);
  const char letters[] = {'f', 'e', 'g', 'E', 'G', 'F'};
  const char signs[] = {0, '+', ' '};
  for (int i = 0; i < 400; ++i) {
    const double mantissa = std::uniform_real_distribution<double>(-10.0, 10.0)(rng);
    const int exponent = static_cast<int>(rng() % 80) - 40;
    // Precision runs from -4 to 35 and so passes both ends of the 0..30 range; width runs from -30
    // to 30.
    all.push_back(Case{mantissa * std::pow(10.0, exponent), static_cast<int>(rng() % 40) - 4,
                       letters[rng() % 6], rng() % 4 == 0 ? ',' : '.', signs[rng() % 3],
                       static_cast<int>(rng() % 61) - 30, rng() % 2 == 0 ? ' ' : '0'});
  }
  return all;
}

class PrintDoubleRules : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The rule is static and holds for the whole process, so TearDown must put the printf rule
    // back or later tests would print under the wrong one.
    QNTprint::setDoubleRule(GetParam() ? QNTprint::DoubleRule::significantDigitsRule
                                       : QNTprint::DoubleRule::printfRule);
  }
  void TearDown() override { QNTprint::setDoubleRule(QNTprint::DoubleRule::printfRule); }
};

TEST_P(PrintDoubleRules, MatchesPythonFormatting) {
  const bool digitsRule = GetParam();
  const std::vector<Case> all = cases();
  // One python run serves the whole list; texts and cases are then matched by index.
  const std::vector<std::string> expected = pythonTexts(all, digitsRule);
  // Must stop the test here: the loop indexes expected by case number, and a script that failed
  // would have returned too few texts.
  ASSERT_EQ(expected.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i << " value " << all[i].value << " precision "
                                    << all[i].precision << " letter " << all[i].letter);
    EXPECT_EQ(printed(all[i], digitsRule), expected[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRules, PrintDoubleRules, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "SignificantDigits" : "Printf";
                         });

TEST(PrintDouble, FloatFieldsResetAfterEachItemUnlessSticky) {
  RecordingDevice device;
  QNTprint p(&device);
  // The manipulator serves only the next item: the first 2.5 has the defaults, the second gets
  // three decimals and a comma, and the third has the defaults again.
  p << 2.5 << ' ' << QNTfloatpf(3, 'f', ',') << 2.5 << ' ' << 2.5;
  EXPECT_EQ(device.text, "2.5 2,500 2.5");
  device.text.clear();
  p << QNmSticky << QNTfloatpf(2, 'f', ',') << 1.0 << ' ' << 2.0 << QNmUnsticky << ' ' << 3.0;
  EXPECT_EQ(device.text, "1,00 2,00 3");
  device.text.clear();
  // The second manipulator replaces the first one's letter and precision and also brings back '.'
  // as the point. Width 8 pads "1.50" with four spaces in front; width -6 pads "1.2" with three
  // behind. 1.25 is an exact tie and rounds to the even digit.
  p << QNTfloatpf(1, 'e', ',') << QNTfloatwpf(8, 2, 'f') << 1.5 << '|' << QNTfloatwpf(-6, 1, 'f')
    << 1.25 << '|';
  EXPECT_EQ(device.text, "    1.50|1.2   |");
  EXPECT_EQ(p.format().floatPrecision, 6);
  EXPECT_EQ(p.format().floatLetter, 'g');
  EXPECT_EQ(p.format().decimalPoint, '.');
}

TEST(PrintDouble, SnapshotCarriesTheFloatFields) {
  RecordingDevice device;
  QNTprint p(&device);
  p.setFloatFormat(4, 'e', ',');
  // A copy by value, taken before the next item resets the printer's fields.
  const QNTprintFormat saved = p.format();
  p << 1;  // ends the item: the fields return to their defaults
  EXPECT_EQ(p.format().floatLetter, 'g');
  QNTprintFormat sticky = saved;
  // The flag is set on a second copy, so saved stays non-sticky for the later assignment.
  sticky.sticky = true;
  p.assignFormat(sticky);
  device.text.clear();
  p << 0.5 << ' ' << 0.25;
  EXPECT_EQ(device.text, "5,0000e-01 2,5000e-01");
  p.assignFormat(saved);  // not sticky: back to the defaults
  device.text.clear();
  p << 0.5;
  EXPECT_EQ(device.text, "0.5");
}

TEST(PrintDouble, LettersOutsideTheFloatConversionsPrintAsG) {
  RecordingDevice device;
  QNTprint p(&device);
  // 's' and 'n' would make printf expect a pointer and 'd' or 'x' an integer, so these letters
  // must not reach it with a double. As %.3g, 1234.5 turns to exponent form because its exponent 3
  // is not below the precision.
  for (char letter : {'d', 's', 'n', 'x', '%', '\0'}) {
    device.text.clear();
    p.setFloatFormat(3, letter, '.');
    p << 1234.5;
    EXPECT_EQ(device.text, "1.23e+03") << letter;
  }
}

}  // namespace
