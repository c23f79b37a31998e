// Integer output over many random values and formats, checked against an independent
// model (python3's integer formatting, number_model.py next to this file).
#include <climits>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTprint.h"
#include "RecordingDevice.h"
#include "support/UnitRoot.h"

using printtest::RecordingDevice;

namespace {

const uint64_t kEdges[] = {0,
                           1,
                           UINT64_MAX,
                           0x7FFFFFFFFFFFFFFFULL,
                           0x8000000000000000ULL,
                           0xFFFFFFFFULL,
                           0x7FFFFFFFULL,
                           0x80000000ULL,
                           0xFFFFFFFF80000000ULL,
                           0xFFULL,
                           0x80ULL,
                           0xFFFFULL,
                           0x8000ULL,
                           10,
                           9999999999999999999ULL};

// The name picks the branch in printAs and is also the first field of the line the model reads. A
// name without a branch there would be printed as uint16.
const char* const kTypes[] = {"int",    "unsigned", "long",  "ulong", "llong",
                              "ullong", "uchar",    "int16", "uint16"};
const int kRadixes[] = {0, 10, 2, 8, 16, 3, 100};
const char kFills[] = {' ', '0', '*', '.', 'x', '-'};
const char kSigns[] = {0, '+', ' '};

// Streams the raw bits as the given type; returns the typed value as decimal text.
std::string printAs(QNTprint& p, const std::string& type, uint64_t raw) {
  // The comma operator streams the number first, then yields its text. Both sides narrow raw the
  // same way, so the model is told the value the printer got: 0xFFFFFFFF as int is -1.
  if (type == "int") return p << static_cast<int>(raw), std::to_string(static_cast<int>(raw));
  if (type == "unsigned")
    return p << static_cast<unsigned>(raw), std::to_string(static_cast<unsigned>(raw));
  if (type == "long") return p << static_cast<long>(raw), std::to_string(static_cast<long>(raw));
  if (type == "ulong")
    return p << static_cast<unsigned long>(raw), std::to_string(static_cast<unsigned long>(raw));
  if (type == "llong")
    return p << static_cast<long long>(raw), std::to_string(static_cast<long long>(raw));
  if (type == "ullong") return p << static_cast<unsigned long long>(raw), std::to_string(raw);
  if (type == "uchar")
    return p << static_cast<unsigned char>(raw), std::to_string(static_cast<unsigned char>(raw));
  if (type == "int16") {
    const auto v = static_cast<int16_t>(raw);
    // The value is sign-extended to 64 bits before the call: -32768 goes in as 0xFFFFFFFFFFFF8000,
    // whereas the uint16 branch leaves the upper bits zero.
    p.printInt(static_cast<uint64_t>(static_cast<int64_t>(v)), 2, true);
    return std::to_string(v);
  }
  const auto v = static_cast<uint16_t>(raw);
  p.printInt(v, 2, false);
  return std::to_string(v);
}

// Printed text can hold spaces from the fill or the sign, which would split it into several
// fields. As hex it stays one field: "-1" becomes "h2d31".
std::string hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "h";  // never empty, so the line always has nine fields
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

uint64_t randomValue(std::mt19937_64& rng) {
  switch (rng() % 4) {
    case 0: return kEdges[rng() % std::size(kEdges)];
    case 1: return rng() % 1000;
    // A shift of 0 to 63 is below the width of the type and spreads the values over short and long
    // numbers; unshifted draws are nearly all close to the full 64 bits.
    case 2: return rng() >> (rng() % 64);
    default: return rng();
  }
}

int randomWidth(std::mt19937_64& rng) {
  // The remainder becomes int before 35 is subtracted, because unsigned subtraction would wrap
  // below zero. Nonzero draws reach from -35 to 35, so both sides get padding.
  return rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 71) - 35;
}

int randomPrecision(std::mt19937_64& rng) {
  return rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 31) - 3;
}

}  // namespace

TEST(QNTprintNumbers, AgreeWithPythonFormatting) {
  qntest::UnitRoot root;
  const std::string casesPath = root.real("/tmp/number-cases.txt");
  std::ofstream cases(casesPath);
  // The fixed seed gives the same cases on every run, so a mismatch can be reproduced.
  std::mt19937_64 rng(20261221);
  constexpr int kCases = 30000;
  for (int i = 0; i < kCases; ++i) {
    QNTprintFormat f;
    f.radix = static_cast<uint16_t>(kRadixes[rng() % std::size(kRadixes)]);
    f.width = static_cast<int16_t>(randomWidth(rng));
    f.precision = static_cast<int16_t>(randomPrecision(rng));
    f.fill = kFills[rng() % std::size(kFills)];
    f.upper = rng() % 2 == 0;
    f.sign = kSigns[rng() % std::size(kSigns)];
    const std::string type = kTypes[rng() % std::size(kTypes)];
    RecordingDevice d;
    QNTprint p(&d);
    p.setFormat(f);
    const std::string value = printAs(p, type, randomValue(rng));
    ASSERT_EQ(p.format().width, 0) << "the format is reset after the number";
    // The line is built from f, since the printer's own format has been reset by now. Fill and
    // sign go as character codes: a space would vanish between fields, and sign 0 would be a zero
    // byte.
    cases << type << ' ' << value << ' ' << f.radix << ' ' << f.width << ' ' << f.precision << ' '
          << static_cast<int>(f.fill) << ' ' << (f.upper ? 1 : 0) << ' ' << static_cast<int>(f.sign)
          << ' ' << hex(d.text) << '\n';
  }
  // Closing flushes the last lines to disk before python opens the file.
  cases.close();
  int status = -1;
  const std::string out = qntest::commandOutput(
      {"python3", QN_SOURCE_DIR "/tests/lib/QNFTlib/print/number_model.py", casesPath}, &status);
  EXPECT_EQ(status, 0);
  // The count must match as well, so a model that stopped early or read a truncated file fails the
  // test.
  EXPECT_EQ(out, "checked " + std::to_string(kCases) + "\n");
}
