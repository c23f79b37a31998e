// The printer's numbers beside snprintf, over a million random values of each kind and
// a table of formats: integers of every type in decimal, hexadecimal (both cases) and
// octal, with widths up to the widest, fills, signs and precisions; doubles in every
// conversion letter and precision, random bit patterns included (NaN, infinities,
// negative zero, denormals). Each value is printed three times: into a buffer printer,
// which the printer writes into straight, into a growable memory stream, which gives
// room through its claim only, and into a device that only takes putc, write and puts,
// which gets the text step by step. All must be snprintf's text to the byte.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTbufprint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTout.h"
#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/print/QNTprint.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kValuesPerKind = 100000;  // the sanitizer build runs ten times slower
#else
constexpr int kValuesPerKind = 1000000;
#endif

// Takes the text only through the operations every device has.
class StepDevice : public QNTout {
 public:
  ~StepDevice() override { leaveFanOuts(); }
  int putc(int c) override {
    text += static_cast<char>(c);
    return 1;
  }
  int write(const void* data, int n) override {
    text.append(static_cast<const char*>(data), static_cast<size_t>(n));
    return 0;
  }
  int puts(const char* s) override {
    text += s;
    return 0;
  }
  bool isFull() override { return false; }
  std::string text;
};

// Room for the widest field and a double at the highest precision.
constexpr int kBufferSize = 40000;

struct Printers {
  std::vector<char> buffer = std::vector<char>(kBufferSize);
  QNTbufprint direct{buffer.data(), kBufferSize};
  QNToutStreamMem stream{kBufferSize};
  QNTprint claimed{&stream};
  StepDevice device;
  QNTprint stepped{&device};

  template <class Print>
  void expect(Print print, const std::string& reference, const std::string& what) {
    direct.clear();
    stream.reset(false);
    device.text.clear();
    print(direct);
    print(claimed);
    print(stepped);
    if (direct.text() != reference || stream.c_str() != reference || device.text != reference) {
      ADD_FAILURE() << what << "\n  snprintf: \"" << reference << "\"\n  direct:   \""
                    << direct.text() << "\"\n  claimed:  \"" << stream.c_str()
                    << "\"\n  stepped:  \"" << device.text << "\"";
    }
  }
};

// |width| - length copies of fill before (width > 0) or after (width < 0) the body;
// snprintf pads itself when the fill is a space.
std::string padded(const std::string& body, int width, char fill) {
  char text[kBufferSize];
  if (fill == ' ') {
    std::snprintf(text, sizeof text, "%*s", width, body.c_str());
    return text;
  }
  const int n = std::max((width < 0 ? -width : width) - static_cast<int>(body.size()), 0);
  const std::string pad(static_cast<size_t>(n), fill);
  return width < 0 ? body + pad : pad + body;
}

// ---- integers -------------------------------------------------------------------------

enum class IntType { Int, Unsigned, LongLong, UnsignedLongLong, UnsignedChar };

struct IntFormat {
  const char* name;
  char conversion;  // 'd', 'x', 'X', 'o'
  char sign;        // 0, '+', ' '
  char fill;
  int widthMode;  // 0 none, 1 random up to 30 either side, 2 the widest
  bool precision;
  int share;  // values of the kind's million, in thousandths
};

// Widest fields are 32 kB each: a few hundred values show them.
const IntFormat kIntFormats[] = {
    {"decimal", 'd', 0, ' ', 0, false, 300},
    {"decimal, width", 'd', 0, ' ', 1, false, 100},
    {"decimal, width, fill *", 'd', 0, '*', 1, false, 50},
    {"decimal, sign +, precision", 'd', '+', ' ', 0, true, 100},
    {"decimal, sign space, width, precision", 'd', ' ', ' ', 1, true, 100},
    {"decimal, sign +, width, fill 0, precision", 'd', '+', '0', 1, true, 50},
    {"decimal, widest widths", 'd', '+', '.', 2, true, 0},
    {"hexadecimal", 'x', 0, ' ', 0, false, 100},
    {"hexadecimal, upper, precision", 'X', 0, ' ', 0, true, 50},
    {"hexadecimal, sign + (no effect), width, precision", 'x', '+', '-', 1, true, 50},
    {"hexadecimal, widest widths", 'X', 0, ' ', 2, true, 0},
    {"octal, width, precision", 'o', 0, ' ', 1, true, 50},
    {"octal, sign space (no effect)", 'o', ' ', ' ', 0, false, 50},
};

struct IntKind {
  const char* name;
  IntType type;
};

const IntKind kIntKinds[] = {
    {"int", IntType::Int},
    {"unsigned int", IntType::Unsigned},
    {"long long", IntType::LongLong},
    {"unsigned long long", IntType::UnsignedLongLong},
    {"unsigned char", IntType::UnsignedChar},
};

// The value in the caller's type: what operator<< gets and what snprintf converts.
struct IntValue {
  IntType type;
  uint64_t bits;

  void printTo(QNTprint& p) const {
    switch (type) {
      case IntType::Int: p << static_cast<int>(static_cast<uint32_t>(bits)); break;
      case IntType::Unsigned: p << static_cast<unsigned>(bits); break;
      case IntType::LongLong: p << static_cast<long long>(bits); break;
      case IntType::UnsignedLongLong: p << static_cast<unsigned long long>(bits); break;
      case IntType::UnsignedChar: p << static_cast<unsigned char>(bits); break;
    }
  }

  // The digits and sign as printf writes them, '0'-filled to precision characters.
  // printf gives unsigned numbers no sign character; the printer does: it takes one of
  // the precision's characters, before printf's digits.
  std::string body(const IntFormat& f, int precision) const {
    const bool isSigned = type == IntType::Int || type == IntType::LongLong;
    std::string unsignedSign;
    if (f.conversion == 'd' && !isSigned && f.sign != 0) {
      unsignedSign = std::string(1, f.sign);
      precision = std::max(precision - 1, 0);
    }
    char spec[16];
    char* s = spec;
    *s++ = '%';
    if (f.conversion == 'd' && isSigned && f.sign != 0) *s++ = f.sign;
    *s++ = '0';
    *s++ = '*';
    *s++ = 'l';
    *s++ = 'l';
    *s++ = f.conversion == 'd' && !isSigned ? 'u' : f.conversion;
    *s = 0;
    long long v = 0;
    switch (type) {
      case IntType::Int:
        v = static_cast<int>(static_cast<uint32_t>(bits));
        if (f.conversion != 'd') v = static_cast<uint32_t>(v);
        break;
      case IntType::Unsigned: v = static_cast<uint32_t>(bits); break;
      case IntType::LongLong:
      case IntType::UnsignedLongLong: v = static_cast<long long>(bits); break;
      case IntType::UnsignedChar: v = static_cast<uint8_t>(bits); break;
    }
    char text[64];
    std::snprintf(text, sizeof text, spec, precision, v);
    return unsignedSign + text;
  }
};

void applyRadix(QNTprint& p, char conversion) {
  switch (conversion) {
    case 'x': p << QNmHex; break;
    case 'X': p << QNmHEX; break;
    case 'o': p << QNmOct; break;
    default: break;
  }
}

// Random bits of a random length, and now and then a value at an edge.
uint64_t randomBits(std::mt19937_64& rng) {
  static const uint64_t kEdges[] = {0,
                                    1,
                                    9,
                                    10,
                                    0x7F,
                                    0x80,
                                    0xFF,
                                    0x7FFFFFFF,
                                    0x80000000,
                                    0xFFFFFFFF,
                                    0x7FFFFFFFFFFFFFFF,
                                    0x8000000000000000,
                                    0xFFFFFFFFFFFFFFFF,
                                    9999999999999999999ULL,
                                    10000000000000000000ULL};
  const uint64_t r = rng();
  if (r % 64 == 0) return kEdges[(r >> 8) % std::size(kEdges)];
  return rng() >> (r % 64);
}

TEST(PrintEquivalence, IntegersMatchSnprintfInEveryFormat) {
  std::mt19937_64 rng(20261227);
  Printers printers;
  for (const IntKind& kind : kIntKinds) {
    for (const IntFormat& f : kIntFormats) {
      SCOPED_TRACE(std::string(kind.name) + ", " + f.name);
      const int count = f.share > 0 ? kValuesPerKind / 1000 * f.share : 200;
      for (int i = 0; i < count && !HasFailure(); ++i) {
        const IntValue value{kind.type, randomBits(rng)};
        int width = 0;
        if (f.widthMode == 1) width = static_cast<int>(rng() % 61) - 30;
        if (f.widthMode == 2) width = (i % 3 == 0) ? 32767 : (i % 3 == 1) ? -32767 : -32768;
        const int precision = f.precision ? static_cast<int>(rng() % 26) : 0;
        const std::string reference = padded(value.body(f, precision), width, f.fill);
        printers.expect(
            [&](QNTprint& p) {
              applyRadix(p, f.conversion);
              if (f.sign != 0) p.setSign(f.sign);
              if (width != 0) p << QNTsetwf(width, f.fill);
              if (precision != 0) p.setPrecision(precision);
              value.printTo(p);
            },
            reference,
            "value bits " + std::to_string(value.bits) + " width " + std::to_string(width) +
                " precision " + std::to_string(precision));
      }
    }
  }
}

// ---- doubles --------------------------------------------------------------------------

struct DoubleFormat {
  const char* name;
  char letter;
  int precisionMode;  // -1 random 0..30, else that precision
  char sign;
  char point;
  char fill;
  int widthMode;  // 0 none, 1 random up to 40 either side, 2 the widest
  int share;      // thousandths of the million
};

const DoubleFormat kDoubleFormats[] = {
    {"%g", 'g', 6, 0, '.', ' ', 0, 250},
    {"%f, 3 decimals", 'f', 3, 0, '.', ' ', 0, 150},
    {"%.*f", 'f', -1, 0, '.', ' ', 0, 100},
    {"%.*e", 'e', -1, 0, '.', ' ', 0, 100},
    {"%.*g", 'g', -1, 0, '.', ' ', 0, 100},
    {"%.*E, sign +", 'E', -1, '+', '.', ' ', 1, 50},
    {"%.*G, sign space, comma", 'G', -1, ' ', ',', ' ', 1, 50},
    {"%.*F, width, fill *", 'F', -1, 0, '.', '*', 1, 50},
    {"%.*a", 'a', -1, 0, '.', ' ', 0, 50},
    {"%.*A, sign +", 'A', -1, '+', '.', ' ', 1, 50},
    {"%.*g, sign +, comma, widest widths", 'g', -1, '+', ',', '_', 2, 0},
    {"letter x converts as %g", 'x', -1, 0, '.', ' ', 0, 50},
};

// Random bit patterns (every class of double, NaNs with either sign included), values of
// ordinary magnitudes, and the special values themselves.
double randomDouble(std::mt19937_64& rng) {
  static const double kSpecials[] = {0.0,
                                     -0.0,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(),
                                     -std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::denorm_min(),
                                     -std::numeric_limits<double>::denorm_min(),
                                     std::numeric_limits<double>::min(),
                                     std::numeric_limits<double>::max(),
                                     -std::numeric_limits<double>::max(),
                                     0.5,
                                     0.125,
                                     2.5,
                                     1e-5,
                                     123456.5,
                                     9.9999995,
                                     0.00009999995};
  const uint64_t r = rng();
  switch (r % 8) {
    case 0: return kSpecials[(r >> 8) % std::size(kSpecials)];
    case 1:
    case 2:
    case 3: {
      double v = 0;
      const uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case 4: {
      // Denormals: exponent bits zero.
      double v = 0;
      const uint64_t bits = rng() & 0x800FFFFFFFFFFFFFULL;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    default: {
      // Ordinary magnitudes, and exact halves of small decimals (ties).
      const double m = static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000);
      const int e = static_cast<int>(rng() % 13) - 6;
      return (r % 16 < 12 ? m : m + 0.5) * std::pow(10.0, e);
    }
  }
}

std::string doubleReference(double v, const DoubleFormat& f, int precision, int width) {
  char letter = f.letter;
  if (std::strchr("fFeEgGaA", letter) == nullptr) letter = 'g';
  const char spec[] = {'%', '.', '*', letter, 0};
  char text[400];
  std::snprintf(text, sizeof text, spec, precision, v);
  std::string body = text;
  if (f.point != '.') {
    const size_t dot = body.find('.');
    if (dot != std::string::npos) body[dot] = f.point;
  }
  if (f.sign != 0 && !std::isnan(v) && !std::signbit(v)) body.insert(body.begin(), f.sign);
  return padded(body, width, f.fill);
}

TEST(PrintEquivalence, DoublesMatchSnprintfInEveryFormat) {
  std::mt19937_64 rng(7);
  Printers printers;
  for (const DoubleFormat& f : kDoubleFormats) {
    SCOPED_TRACE(f.name);
    const int count = f.share > 0 ? kValuesPerKind / 1000 * f.share : 300;
    for (int i = 0; i < count && !HasFailure(); ++i) {
      const double v = randomDouble(rng);
      const int precision = f.precisionMode >= 0 ? f.precisionMode : static_cast<int>(rng() % 31);
      int width = 0;
      if (f.widthMode == 1) width = static_cast<int>(rng() % 81) - 40;
      if (f.widthMode == 2) width = (i % 3 == 0) ? 32767 : (i % 3 == 1) ? -32767 : -32768;
      char bits[32];
      uint64_t raw = 0;
      std::memcpy(&raw, &v, sizeof raw);
      std::snprintf(bits, sizeof bits, "0x%016" PRIx64, raw);
      printers.expect(
          [&](QNTprint& p) {
            p << QNTfloatpf(precision, f.letter, f.point);
            if (f.sign != 0) p.setSign(f.sign);
            if (width != 0) p << QNTsetwf(width, f.fill);
            p << v;
          },
          doubleReference(v, f, precision, width),
          std::string("double ") + bits + " precision " + std::to_string(precision) + " width " +
              std::to_string(width));
    }
  }
}

// The format is reset after each item however the number reached the device, and a
// format nobody changed stays at its defaults across many items.
TEST(PrintEquivalence, FormatResetsAfterEachItemOnBothPaths) {
  Printers printers;
  printers.expect(
      [](QNTprint& p) {
        p << QNTsetwf(6, '#') << QNmHEX << QNmPlus << 255 << 255 << -7 << QNTsetwf(-4, '.') << 3
          << 'c' << QNTfloatpf(2, 'f', ',') << 1.5 << 1.5;
      },
      "####FF255-73...c1,501.5", "a row of items");
}

}  // namespace
