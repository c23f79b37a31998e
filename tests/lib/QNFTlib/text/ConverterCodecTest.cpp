// The converters over every byte value and over the Basic Multilingual Plane, checked
// against python3's codecs cp437, cp1252 and utf-8.
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/text/QNTansiToDOS.h"
#include "QNFTlib/text/QNTansiToUTF8.h"
#include "QNFTlib/text/QNTdosToUTF8.h"
#include "QNFTlib/text/QNTtextErrors.h"
#include "QNFTlib/text/QNTunicodeToUTF8.h"
#include "QNFTlib/text/QNTutf8ToAnsi.h"
#include "QNFTlib/text/QNTutf8ToDOS.h"
#include "lib/QNFTlib/text/PythonCheck.h"

using texttest::hex;
using texttest::python;
using texttest::unhex;

namespace {

// Windows-1252 as the unit reads it: python leaves five bytes undefined, the unit
// gives them the code point of the same value.
const char kAnsiPython[] = R"(
def ansi(b):
    try:
        return bytes([b]).decode('cp1252')
    except UnicodeDecodeError:
        return chr(b)
ansi_bytes = {ansi(b): bytes([b]) for b in range(1, 256)}
def ansi_encode(ch):
    return ansi_bytes.get(ch)
)";

// Every BMP character but NUL and the surrogates, as UTF-8.
const char kBmpPython[] = R"(
bmp = [chr(c) for c in range(1, 0x10000) if not 0xD800 <= c <= 0xDFFF]
)";

std::string allBytes() {
  std::string s;
  for (int b = 1; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

// The index of the first difference, to point at the character that went wrong.
size_t firstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST(ConverterCodec, DosToUtf8MatchesCp437ForEveryByte) {
  QNTdosToUTF8 c;
  ASSERT_EQ(c.convert(allBytes().c_str()), kCharsetConverted);
  EXPECT_EQ(hex(c.result()),
            python("print(bytes(range(1, 256)).decode('cp437').encode('utf-8').hex())"));
}

TEST(ConverterCodec, AnsiToUtf8MatchesCp1252ForEveryByte) {
  QNTansiToUTF8 c;
  ASSERT_EQ(c.convert(allBytes().c_str()), kCharsetConverted);
  EXPECT_EQ(hex(c.result()),
            python(std::string(kAnsiPython) + "print(''.join(ansi(b) for b in range(1, 256))"
                                              ".encode('utf-8').hex())"));
}

TEST(ConverterCodec, AnsiToDosMatchesCp437ForEveryByte) {
  // One line per byte: its DOS form, or '?' where code page 437 lacks the character.
  std::string expected = python(std::string(kAnsiPython) + R"(
for b in range(1, 256):
    try:
        print(ansi(b).encode('cp437').hex())
    except UnicodeEncodeError:
        print('3f')
)");
  QNTansiToDOS c;
  std::string got;
  for (int b = 1; b < 256; ++b) {
    const char text[2] = {static_cast<char>(b), 0};
    const int status = c.convert(text, '?');
    const bool replaced = b != '?' && std::string(c.result()) == "?";
    EXPECT_EQ(status, replaced ? kCharsetNoForm : kCharsetUnchanged) << "byte " << b;
    got += hex(c.result()) + (b < 255 ? "\n" : "");
  }
  EXPECT_EQ(got, expected);
}

// Converts the BMP text that the script prints on its first line and compares the
// result with the bytes on its second line.
template <typename Converter>
void expectBmpConversion(const std::string& script, int status) {
  const std::string lines = python(std::string(kBmpPython) + script);
  const size_t split = lines.find('\n');
  const std::string input = unhex(lines.substr(0, split));
  const std::string expected = unhex(lines.substr(split + 1));
  Converter c;
  EXPECT_EQ(c.convert(input.c_str(), '?'), status);
  const std::string got = c.result();
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "first difference at character "
                               << firstDifference(got, expected);
}

TEST(ConverterCodec, Utf8ToAnsiMatchesCp1252OverTheBmp) {
  expectBmpConversion<QNTutf8ToAnsi>(std::string(kAnsiPython) + R"(
print(''.join(bmp).encode('utf-8').hex())
print(b''.join(ansi_encode(ch) or b'?' for ch in bmp).hex())
)",
                                     kCharsetNoForm);
}

TEST(ConverterCodec, Utf8ToDosMatchesCp437OverTheBmp) {
  expectBmpConversion<QNTutf8ToDOS>(R"(
def dos(ch):
    try:
        return ch.encode('cp437')
    except UnicodeEncodeError:
        return b'?'
print(''.join(bmp).encode('utf-8').hex())
print(b''.join(dos(ch) for ch in bmp).hex())
)",
                                    kCharsetDosReplaced);
}

TEST(ConverterCodec, UnicodeToUtf8MatchesPythonOverTheBmpAndBeyond) {
  std::wstring wide;
  for (int c = 1; c < 0x110000; c += c < 0x10000 ? 1 : 97) {
    if (c < 0xD800 || c > 0xDFFF) wide += static_cast<wchar_t>(c);
  }
  QNTunicodeToUTF8 conv;
  EXPECT_EQ(conv.convert(wide.c_str()), 1);
  EXPECT_EQ(hex(conv.result()), python(R"(
cs = [c for c in range(1, 0x110000) if (c < 0x10000 or (c - 0x10000) % 97 == 0)
      and not 0xD800 <= c <= 0xDFFF]
print(''.join(chr(c) for c in cs).encode('utf-8').hex()))"));
}

// Every lead byte with every second byte, padded with continuation bytes to the
// length the lead byte asks for: valid exactly when python's strict decoder (which
// here lets surrogates through, as the unit does) accepts the sequence.
TEST(ConverterCodec, Utf8ValidityMatchesPythonForEveryLeadAndSecondByte) {
  const std::string expected = python(R"(
out = []
for b0 in range(0xC0, 0x100):
    n = 2 if b0 < 0xE0 else 3 if b0 < 0xF0 else 4
    for b1 in range(0x80, 0xC0):
        seq = bytes([b0, b1] + [0x80] * (n - 2))
        try:
            seq.decode('utf-8', 'surrogatepass')
            out.append('1')
        except UnicodeDecodeError:
            out.append('0')
print(''.join(out)))");
  std::string got;
  QNTutf8ToAnsi conv;
  for (int b0 = 0xC0; b0 < 0x100; ++b0) {
    const int n = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    for (int b1 = 0x80; b1 < 0xC0; ++b1) {
      std::string seq = {static_cast<char>(b0), static_cast<char>(b1)};
      seq.append(n - 2, '\x80');
      const int status = conv.convert(seq.c_str(), '?');
      got += status == kCharsetShortSequence || status == kCharsetBadLead ? '0' : '1';
    }
  }
  EXPECT_EQ(got, expected);
}

}  // namespace
