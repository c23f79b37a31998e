// The printer: number formats of the examples and edge cases, texts, manipulators sticky
// and one-shot, the device calls a number turns into, the vector printer and user data.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/print/NullDeviceOut.h"
#include "QNFTlib/print/QNTbufprint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTmodifierUser.h"
#include "QNFTlib/print/QNTmodifierUserData.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/print/QNTtextarray.h"
#include "QNFTlib/print/QNTvecPrt.h"
#include "RecordingDevice.h"

using printtest::RecordingDevice;

namespace {

// One row of a table test: a name for the failure trace, the calls to make on a new printer, and
// the exact text they must leave on the device.
struct Case {
  const char* name;
  std::function<void(QNTprint&)> print;
  // Only the pointer is kept. Rows built with std::string(64, '1').c_str() work because the
  // temporary string lives until the whole runCases call ends. A table stored in a variable first
  // would leave such a pointer dangling.
  const char* expected;
};

// Each row gets its own device and printer, so no width, radix or sticky flag leaks from one row
// into the next. Only the joined text is compared; how it was split into device calls is checked
// by the tests that read calls().
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDevice d;
    QNTprint p(&d);
    c.print(p);
    EXPECT_EQ(d.text, c.expected);
  }
}

}  // namespace

// Precision counts the sign, so -42 at precision 5 becomes "-0042", three digits' worth of zeros
// and sign less than a plain reading suggests. Width pads the finished body: 42 with a blank sign
// is three characters, so width 7 adds four stars. Neither limit cuts: 12345 at precision 2 stays
// whole, and -7 at precision 4 fills four columns despite width 2.
TEST(QNTprint, NumberExamples) {
  runCases({
      {"width 6", [](QNTprint& p) { p.setWidth(6) << 42; }, "    42"},
      {"width -6", [](QNTprint& p) { p.setWidth(-6) << 42; }, "42    "},
      {"precision 5 negative", [](QNTprint& p) { p.setPrecision(5) << -42; }, "-0042"},
      {"sign and precision", [](QNTprint& p) { p.setSign('+').setPrecision(5) << 42; }, "+0042"},
      {"hex 4 upper", [](QNTprint& p) { p.hex().setPrecision(4).upper() << 255; }, "00FF"},
      {"bin 8", [](QNTprint& p) { p.bin().setPrecision(8) << 5; }, "00000101"},
      {"oct zero", [](QNTprint& p) { p.oct() << 0; }, "0"},
      {"fill and width with sign",
       [](QNTprint& p) { p.setWidth(7).setFill('*').setSign(' ') << 42; }, "**** 42"},
      {"precision below digits", [](QNTprint& p) { p.setPrecision(2) << 12345; }, "12345"},
      {"width below body", [](QNTprint& p) { p.setWidth(2).setPrecision(4) << -7; }, "-007"},
  });
}

// Zero must give exactly one digit in every radix, including 0 and 7, which name none of the usual
// bases. It is printed once through the unsigned operator and once through printInt with size 8,
// hence "00".
TEST(QNTprint, ZeroInEveryRadix) {
  for (int radix : {0, 2, 8, 10, 16, 7}) {
    SCOPED_TRACE(radix);
    RecordingDevice d;
    QNTprint p(&d);
    QNTprintFormat f;
    f.radix = static_cast<uint16_t>(radix);
    p.setFormat(f);
    p << 0u;
    // The first number used up the one-shot format, so the radix has to be set again for the
    // second.
    p.setFormat(f);
    p.printInt(0, 8, true);
    EXPECT_EQ(d.text, "00");
  }
}

// 26 is 1 * 16 + 10, hence "1a"; true base 7 would give "35".
TEST(QNTprint, OtherRadixValuesPrintHexadecimal) {
  RecordingDevice d;
  QNTprint p(&d);
  QNTprintFormat f;
  f.radix = 7;
  p.setFormat(f);
  p << 26;
  EXPECT_EQ(d.text, "1a");
}

// The size decides how many bits count: -1 as an int gives eight f's, as a long long sixteen. In
// octal 64 bits make 21 groups of three and one bit over, so the largest value is a 1 followed by
// 21 sevens, and bit 63 alone a 1 followed by 21 zeros. With size 4 only the low half of
// 0x1234567890 remains, 0x34567890, which is 878082192. Size 0 prints as signed even when unsigned
// is asked for.
TEST(QNTprint, SixtyFourBitValuesInFull) {
  runCases({
      {"int -1 decimal", [](QNTprint& p) { p << -1; }, "-1"},
      {"int -1 hex", [](QNTprint& p) { p << QNmHex << -1; }, "ffffffff"},
      {"size 8 -1 hex",
       [](QNTprint& p) {
         p << QNmHex;
         p.printInt(UINT64_MAX, 8, true);
       },
       "ffffffffffffffff"},
      {"long long -1 hex", [](QNTprint& p) { p << QNmHex << -1LL; }, "ffffffffffffffff"},
      {"int64 min", [](QNTprint& p) { p << INT64_MIN; }, "-9223372036854775808"},
      {"uint64 max", [](QNTprint& p) { p << UINT64_MAX; }, "18446744073709551615"},
      {"uint64 max octal", [](QNTprint& p) { p << QNmOct << UINT64_MAX; },
       "1777777777777777777777"},
      {"bit 63 octal", [](QNTprint& p) { p << QNmOct << (uint64_t{1} << 63); },
       "1000000000000000000000"},
      {"int64 min hex", [](QNTprint& p) { p << QNmHEX << INT64_MIN; }, "8000000000000000"},
      {"uint64 max binary", [](QNTprint& p) { p << QNmBin << UINT64_MAX; },
       std::string(64, '1').c_str()},
      {"int -1 binary", [](QNTprint& p) { p << QNmBin << -1; }, std::string(32, '1').c_str()},
      {"unsigned 4 from 64", [](QNTprint& p) { p.printInt(0x1234567890ULL, 4, false); },
       "878082192"},
      {"unsigned size 0 is signed", [](QNTprint& p) { p.printInt(UINT64_MAX, 0, false); }, "-1"},
      {"unsigned char number", [](QNTprint& p) { p << static_cast<unsigned char>(200); }, "200"},
      {"unsigned char hex", [](QNTprint& p) { p << QNmHex << static_cast<unsigned char>(255); },
       "ff"},
      {"16-bit hex",
       [](QNTprint& p) {
         p << QNmHex;
         // All 64 bits are set in the argument, but size 2 keeps the low 16, so four f's come out
         // and not sixteen.
         p.printInt(static_cast<uint64_t>(-1), 2, true);
       },
       "ffff"},
  });
}

// A pointer prints in hexadecimal without any radix manipulator and without a 0x prefix. The first
// value needs 12 digits, so a cut to 32 bits would show up as "56789abc". Precision and upper case
// apply as they do to numbers, and null is a plain "0".
TEST(QNTprint, PointersPrintAllTheirBits) {
  runCases({
      {"wide pointer",
       [](QNTprint& p) { p << reinterpret_cast<const void*>(uintptr_t{0x123456789abcULL}); },
       "123456789abc"},
      {"upper with precision",
       [](QNTprint& p) { p << QNmHEX16 << reinterpret_cast<const void*>(uintptr_t{0xbeef}); },
       "000000000000BEEF"},
      {"null", [](QNTprint& p) { p << static_cast<const void*>(nullptr); }, "0"},
  });
}

// Width and fill apply to texts, characters and booleans, while precision adds no zeros to them.
// The width lasts for one item: after setWidth(3), 'x' is padded to "  x" and 'y' follows bare. A
// null text prints as "(null)" and is padded like any other, and booleans print as 1 and 0.
TEST(QNTprint, TextsCharactersAndBooleans) {
  runCases({
      {"text", [](QNTprint& p) { p << "abc"; }, "abc"},
      {"text right", [](QNTprint& p) { p.setWidth(5).setFill('.') << "abc"; }, "..abc"},
      {"text left", [](QNTprint& p) { p.setWidth(-5) << "abc"; }, "abc  "},
      {"precision ignored", [](QNTprint& p) { p.setPrecision(6) << "ab" << 'c' << true; }, "abc1"},
      {"null text", [](QNTprint& p) { p.setWidth(8) << static_cast<const char*>(nullptr); },
       "  (null)"},
      {"empty text width 5", [](QNTprint& p) { p.setWidth(5).setFill('_') << ""; }, "_____"},
      {"empty text keeps radix", [](QNTprint& p) { p << QNmHex << "" << 255; }, "ff"},
      {"char", [](QNTprint& p) { p.setWidth(3) << 'x' << 'y'; }, "  xy"},
      {"char left", [](QNTprint& p) { p.setWidth(-3).setFill('-') << 'x'; }, "x--"},
      {"bools", [](QNTprint& p) { p << true << false; }, "10"},
      {"bool width", [](QNTprint& p) { p.setWidth(2) << true; }, " 1"},
  });
}

// A one-shot setting ends with the item it formats, so QNmHex2 << 5 << 5 gives "05" and then "5".
// Manipulators streamed before that item add up: plain radix ones leave the precision alone, so
// QNmHex8 << QNmDec << 12 still has eight digits, and QNmHex4 leaves upper case set by QNmHEX. A
// plus sign shows on decimal numbers that are not negative, but not on hexadecimal ones.
TEST(QNTprint, OneShotManipulatorsLastOneItem) {
  runCases({
      {"plus cleared", [](QNTprint& p) { p << QNmPlus << 5 << ' ' << 5; }, "+5 5"},
      {"space sign", [](QNTprint& p) { p << QNmSpace << 5 << -5; }, " 5-5"},
      {"plus no effect on hex", [](QNTprint& p) { p << QNmPlus << QNmHex << 255 << 1; }, "ff1"},
      {"plus then negative", [](QNTprint& p) { p << QNmPlus << -3; }, "-3"},
      {"hex2", [](QNTprint& p) { p << QNmHex2 << 5 << 5; }, "055"},
      {"HEX keeps precision", [](QNTprint& p) { p << QNTdecN(4) << QNmHEX << 171; }, "00AB"},
      {"hex4 keeps upper", [](QNTprint& p) { p << QNmHEX << QNmHex4 << 171; }, "00AB"},
      {"radix keeps precision", [](QNTprint& p) { p << QNmHex8 << QNmDec << 12; }, "00000012"},
      {"hex6 12 16", [](QNTprint& p) { p << QNmHex6 << 1 << QNmHex12 << 1 << QNmHex16 << 1; },
       "000001"
       "000000000001"
       "0000000000000001"},
      {"HEX2..16",
       [](QNTprint& p) { p << QNmHEX2 << 10 << QNmHEX4 << 10 << QNmHEX6 << 10 << QNmHEX8 << 10; },
       "0A000A00000A0000000A"},
      {"HEX12 16", [](QNTprint& p) { p << QNmHEX12 << 0xab << QNmHEX16 << 0xab; },
       "0000000000AB00000000000000AB"},
      {"hexN HEXN", [](QNTprint& p) { p << QNThexN(3) << 10 << QNTHEXN(3) << 10; }, "00a00A"},
      {"octN binN decN",
       [](QNTprint& p) { p << QNToctN(4) << 8 << QNTbinN(4) << 2 << QNTdecN(3) << 7; },
       "00100010007"},
      {"setwf", [](QNTprint& p) { p << QNTsetwf(5, '#') << 42 << 42; }, "###4242"},
      {"repeat", [](QNTprint& p) { p << QNTrepeat(3, '=') << QNTrepeat(0, '!') << "x"; }, "===x"},
      {"bin oct dec hex",
       [](QNTprint& p) { p << QNmBin << 5 << QNmOct << 8 << QNmDec << 9 << QNmHex << 10; },
       "101109a"},
  });
}

TEST(QNTprint, StickyFormatStaysUntilUnsticky) {
  RecordingDevice d;
  QNTprint p(&d);
  // While sticky, width 4, the dot fill and the radix serve every item, the text too: "..ff",
  // "..10", "..ab". QNmUnsticky drops the format at once, so 255 and 5 follow as plain decimal
  // without padding.
  p << QNmSticky << QNTsetwf(4, '.') << QNmHex << 255 << 16 << "ab" << QNmUnsticky << 255 << 5;
  EXPECT_EQ(d.text, "..ff..10..ab2555");
  EXPECT_FALSE(p.isSticky());
}

// Checks the format's state directly, step by step on one printer, so each block builds on what
// the one before it left behind.
TEST(QNTprint, FormatOperations) {
  RecordingDevice d;
  QNTprint p(&d);
  EXPECT_EQ(p.changeFlags(0x5, 0), 0x5u);
  // The first argument holds the bits to set and the second those to clear: 0x5 without 0x1 is
  // 0x4, and with 0x2 added it is 0x6. The new flags are returned, and the next printed item
  // clears them.
  EXPECT_EQ(p.changeFlags(0x2, 0x1), 0x6u);
  p << 1;
  EXPECT_EQ(p.format().flags, 0u);

  p.setPrecision(-3);
  // clampPrecision returns the precision as it was and stores it limited to 0 up to the given
  // maximum: -3 becomes 0 and 50 becomes 10.
  EXPECT_EQ(p.clampPrecision(10), -3);
  EXPECT_EQ(p.format().precision, 0);
  p.setPrecision(50);
  EXPECT_EQ(p.clampPrecision(10), 50);
  EXPECT_EQ(p.format().precision, 10);

  QNTprintFormat f;
  f.width = 3;
  f.sticky = false;
  p.setFormat(f);
  EXPECT_EQ(p.format().width, 3);
  // setFormat takes the width from a format that is not sticky, but assignFormat ends up with
  // width 0 for the same one. It keeps the width only when the format is sticky.
  p.assignFormat(f);
  EXPECT_EQ(p.format().width, 0);
  f.sticky = true;
  p.assignFormat(f);
  EXPECT_EQ(p.format().width, 3);
  // resetFormat leaves a sticky format as it is; switching sticky off is what drops it.
  p.resetFormat();
  EXPECT_EQ(p.format().width, 3);
  p.setSticky(false);
  EXPECT_EQ(p.format().width, 0);

  // The width saturates at the 16-bit limits instead of wrapping; 100000 cut to 16 bits would turn
  // into a negative width.
  p.setWidth(100000);
  EXPECT_EQ(p.format().width, 32767);
  p.setWidth(-100000);
  EXPECT_EQ(p.format().width, -32768);
  p.resetFormat();
  EXPECT_EQ(&p.setLevel(3), &p);
}

TEST(QNTprint, NumberReachesTheDeviceAsPaddingSignAndDigits) {
  RecordingDevice d;
  QNTprint p(&d);
  // The body "+007" takes 4 of the 45 columns and leaves 41 blanks, which go out as one block of
  // 40 and one of 1. Sign, zeros and digits then follow as separate calls, in that order.
  p.setWidth(45).setPrecision(4).setSign('+') << 7;
  EXPECT_EQ(d.calls(), (std::vector<std::string>{"write:" + std::string(40, ' '),
                                                 "write: ", "putc:+", "write:00", "puts:7"}));
}

// Binary digits reach the device through putc, highest first, while hexadecimal digits arrive as
// one finished text.
TEST(QNTprint, BinaryDigitsGoOneByOne) {
  RecordingDevice d;
  QNTprint p(&d);
  p << QNmBin << 5 << QNmHex << 255;
  EXPECT_EQ(d.calls(), (std::vector<std::string>{"putc:1", "putc:0", "putc:1", "puts:ff"}));
}

// printNumberText formats a number that is already text. A leading plus is dropped unless a sign
// is set, and zeros go between the sign and the digits, so "-5" at precision 4 becomes "-005".
TEST(QNTprint, PrintNumberText) {
  runCases({
      {"plus skipped", [](QNTprint& p) { p.printNumberText("+5"); }, "5"},
      {"plus kept with sign",
       [](QNTprint& p) {
         p.setSign('+');
         p.printNumberText("+5");
       },
       "+5"},
      {"sign then zeros",
       [](QNTprint& p) {
         p.setPrecision(4);
         p.printNumberText("-5");
       },
       "-005"},
      {"zeros",
       [](QNTprint& p) {
         p.setPrecision(4);
         p.printNumberText("12");
       },
       "0012"},
      {"width",
       [](QNTprint& p) {
         p.setWidth(6).setFill('.');
         p.printNumberText("3.25");
       },
       "..3.25"},
      {"left width",
       [](QNTprint& p) {
         p.setWidth(-6);
         p.printNumberText("-1");
       },
       "-1    "},
      {"format stays",
       [](QNTprint& p) {
         // Unlike the stream operators, printNumberText does not use up the format: the same width
         // 3 pads both texts.
         p.setWidth(3);
         p.printNumberText("1");
         p.printNumberText("2");
       },
       "  1  2"},
  });
}

// Shows which device calls each manipulator makes. QNmEnd writes the newline and unlocks,
// QNmEndFlush flushes with sync between the two, and QNmNlFlush does not unlock, so the unlock
// after it comes from QNmUnlock. QNmCrLf ignores the text given to setNewline.
TEST(QNTprint, NewlineAndStatementManipulators) {
  RecordingDevice d;
  QNTprint p(&d);
  p.setNewline("<NL>");
  p << QNmLock << "a" << QNmNl << QNmCrLf << QNmFlush << QNmSync << QNmEnd;
  p << QNmEndFlush << QNmNlFlush << QNmUnlock;
  // Null brings back the default newline, "\n".
  p.setNewline(nullptr);
  p << QNmNl;
  EXPECT_EQ(d.calls(),
            (std::vector<std::string>{"lock", "puts:a", "puts:<NL>", "puts:\r\n", "flush:0",
                                      "flush:1", "puts:<NL>", "unlock", "puts:<NL>", "flush:1",
                                      "unlock", "puts:<NL>", "flush:1", "unlock", "puts:\n"}));
}

TEST(QNTprint, FlushReturnsTheDeviceResult) {
  RecordingDevice d;
  d.flushResult = -6842;
  QNTprint p(&d);
  EXPECT_EQ(p.flush(false), -6842);
}

TEST(QNTprint, WithoutDeviceEverythingIsSwallowed) {
  QNTprint p;
  EXPECT_EQ(p.output(), &QNFnullDevice());
  p << "text" << 42 << QNmEnd;
  EXPECT_EQ(p.flush(true), 0);
  RecordingDevice d;
  p.setOutput(&d);
  // A real device is set first, so this shows that null replaces it with the null device and does
  // not leave it in place.
  p.setOutput(nullptr);
  EXPECT_EQ(p.output(), &QNFnullDevice());
  QNTprint q(nullptr);
  EXPECT_EQ(q.output(), &QNFnullDevice());
  EXPECT_EQ(QNFnullPrint.output(), &QNFnullDevice());
  QNFnullPrint << "dropped" << QNmEnd;
}

TEST(QNTprint, PadToAndPutFill) {
  RecordingDevice d;
  QNTprint p(&d);
  QNTprintFormat f;
  f.width = -5;
  f.fill = '+';
  // The sign of the width only tells the side, so -5 asks for 5 columns; 2 are taken already and
  // three fill characters follow. The negative repeat count below prints nothing.
  p.padTo(2, f);
  p.putFill('-', 2);
  p.putRepeated(-1, 'x');
  EXPECT_EQ(d.text, "+++--");
}

// The last argument is the offset of the first byte: 2 bytes from offset 3 are 0x0A and 0xFF.
// Without a radix each byte prints as two upper-case hexadecimal digits, but a radix set before is
// used as it stands, so 1 after QNmHex is just "1". Prefix, byte and separator are each padded on
// their own. The format lasts for the whole vector and is dropped after it unless sticky. Null
// data prints nothing, whatever the count.
TEST(QNTvecPrt, BytesBetweenPrefixAndSeparator) {
  const unsigned char bytes[] = {1, 2, 3, 0x0A, 0xFF};
  runCases({
      {"pairs", [&](QNTprint& p) { p << QNTvecPrt(bytes, 3, "<", ">"); }, "<01><02><03>"},
      {"default", [&](QNTprint& p) { p << QNTvecPrt(bytes, 2, nullptr, " ", 3); }, "0A FF "},
      {"radix kept", [&](QNTprint& p) { p << QNmDec << QNTvecPrt(bytes, 2, "", ",", 3); },
       "10,255,"},
      {"width on each part",
       [&](QNTprint& p) { p << QNTsetwf(3, '.') << QNTvecPrt(bytes, 1, "x", "y", 4); },
       "..x.FF..y"},
      {"format reset after",
       [&](QNTprint& p) { p << QNmHex << QNTvecPrt(bytes, 1, "", "") << 255; }, "1255"},
      {"sticky kept",
       [&](QNTprint& p) { p << QNmSticky << QNmHex << QNTvecPrt(bytes, 1, "", "") << 255; }, "1ff"},
      {"null data", [&](QNTprint& p) { p << QNTvecPrt(nullptr, 3, "a", "b") << "!"; }, "!"},
  });
}

namespace {

// Counts destroy calls, so a test can tell that user data was released once and not twice. Each
// test that reads it sets it to 0 first.
int gDestroyed = 0;
// Only the address matters: it is the id under which the printer finds the counter again.
constexpr char kKind = 0;

// Destroys itself with delete, so it must be created with new, as AddStep does. A reset clears the
// value but keeps the object for the next use.
class Counter : public QNTmodifierUserData {
 public:
  void destroy() override {
    ++gDestroyed;
    delete this;
  }
  void reset() override { value = 0; }
  int value = 0;
};

// Adds its step to the printer's counter; a printed "item" shows the counter and ends
// the user format.
class AddStep : public QNTmodifierUser {
 public:
  explicit AddStep(int step) : step_(step) {}
  const void* id() const override { return &kKind; }
  // The first use gets null and creates the counter; later uses get the same object back and add
  // to it. The cast relies on the id: whatever is stored under kKind must be a Counter.
  QNTmodifierUserData* update(QNTmodifierUserData* existing) const override {
    Counter* c = existing != nullptr ? static_cast<Counter*>(existing) : new Counter;
    c->value += step_;
    return c;
  }

 private:
  int step_;
};

void printCounter(QNTprint& p) {
  auto* c = static_cast<Counter*>(p.findUserData(&kKind));
  // The value is read before endUserFormat, which sets it back to 0 unless the printer is sticky.
  // A printer that has no counter yet shows -1.
  p << (c != nullptr ? c->value : -1);
  p.endUserFormat(c);
}

}  // namespace

TEST(QNTmodifierUser, CreatesOnceUpdatesAndResetsAfterAnItem) {
  gDestroyed = 0;
  {
    RecordingDevice d;
    QNTprint p(&d);
    printCounter(p);
    // Both steps land in one object, 2 + 3 = 5, and its null next pointer below shows that no
    // second entry was made.
    p << AddStep(2) << AddStep(3);
    Counter* c = static_cast<Counter*>(p.findUserData(&kKind));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->word, 0);
    EXPECT_EQ(c->id, &kKind);
    EXPECT_EQ(c->next, nullptr);
    // A plain text leaves the counter alone; only printCounter's endUserFormat resets it, so 5 is
    // printed next and then 0.
    p << ",";
    printCounter(p);
    p << ",";
    printCounter(p);
    p << "," << QNmSticky << AddStep(4);
    printCounter(p);
    printCounter(p);
    // The sticky printer showed 4 twice. Ending sticky also resets the user data, which makes the
    // last digit 0.
    p << QNmUnsticky;
    printCounter(p);
    EXPECT_EQ(d.text, "-1,5,0,440");
    p.endUserFormat(nullptr);
  }
  // The inner block ends the printer's life before this check: its destructor must have destroyed
  // the one counter.
  EXPECT_EQ(gDestroyed, 1);
}

TEST(QNTmodifierUser, ResetFormatAllAndClearUserData) {
  gDestroyed = 0;
  QNTprint p;
  p << AddStep(7);
  // Resets the counter's value but keeps the object; clearUserData below is what destroys it.
  p.resetFormatAll();
  EXPECT_EQ(static_cast<Counter*>(p.findUserData(&kKind))->value, 0);
  p.clearUserData();
  EXPECT_EQ(p.findUserData(&kKind), nullptr);
  EXPECT_EQ(gDestroyed, 1);
}

TEST(QNTprint, TextArrayPrintsItsText) {
  struct Fixed : QNTtextarray {
    const char* text() const override { return "held"; }
  } held;
  runCases({{"textarray", [&](QNTprint& p) { p.setWidth(6) << held; }, "  held"}});
}

// Hexadecimal digits of every count from 1 to 16, in both letter cases, written straight
// into a buffer's window and through a device without one, beside snprintf.
TEST(QNTprint, HexadecimalOfEveryLength) {
  for (int bits = 0; bits <= 64; ++bits) {
    // A shift by 64 would be undefined, so the last round starts from 0, and top - 1 wraps to all
    // 64 bits set.
    const uint64_t top = bits == 64 ? 0 : uint64_t{1} << bits;
    // Each round takes values around a power of two: for bits = 4 they are 0x10, 0xF, 0x5 and
    // 0xB5. This covers the step to one more digit, a row of f's, a row of fives or the like, and
    // mixed letters and digits.
    for (const uint64_t v : {top, top - 1, (top - 1) / 3, top | 0xA5}) {
      for (const bool upper : {false, true}) {
        SCOPED_TRACE(std::to_string(v) + (upper ? " upper" : " lower"));
        char expected[24];
        std::snprintf(expected, sizeof expected, upper ? "%llX" : "%llx",
                      static_cast<unsigned long long>(v));
        char buffer[64];
        QNTbufprint window(buffer, sizeof buffer);
        // The bar must follow the last digit directly, so a wrong length after the digits would
        // show as a gap or an overwritten digit.
        window << (upper ? QNmHEX : QNmHex) << v << "|";
        EXPECT_EQ(std::string(buffer), std::string(expected) + "|");
        RecordingDevice d;
        QNTprint p(&d);
        p << (upper ? QNmHEX : QNmHex) << v << "|";
        EXPECT_EQ(d.text, std::string(expected) + "|");
      }
    }
  }
}

// The radix manipulators set the same format streamed as themselves, which the printer
// takes inline, and streamed as any manipulator, which goes through their apply: on a
// printer whose precision and letter case are set already and on one at its defaults.
TEST(QNTprint, RadixManipulatorsAlikeInlineAndThroughApply) {
  struct Manipulator {
    const char* name;
    const QNTmodifierFormat& m;
    const char* preset;    // after QNTdecN(3) << QNmHEX
    const char* defaults;  // on a printer at its defaults
  };
  const Manipulator manipulators[] = {
      {"bin", QNmBin, "10101011", "10101011"},
      {"oct", QNmOct, "253", "253"},
      {"dec", QNmDec, "171", "171"},
      {"hex", QNmHex, "0AB", "ab"},
      {"hex2", QNmHex2, "AB", "ab"},
      {"hex4", QNmHex4, "00AB", "00ab"},
      {"hex6", QNmHex6, "0000AB", "0000ab"},
      {"hex8", QNmHex8, "000000AB", "000000ab"},
      {"hex12", QNmHex12, "0000000000AB", "0000000000ab"},
      {"hex16", QNmHex16, "00000000000000AB", "00000000000000ab"},
      {"HEX", QNmHEX, "0AB", "AB"},
      {"HEX2", QNmHEX2, "AB", "AB"},
      {"HEX4", QNmHEX4, "00AB", "00AB"},
      {"HEX6", QNmHEX6, "0000AB", "0000AB"},
      {"HEX8", QNmHEX8, "000000AB", "000000AB"},
      {"HEX12", QNmHEX12, "0000000000AB", "0000000000AB"},
      {"HEX16", QNmHEX16, "00000000000000AB", "00000000000000AB"},
  };
  for (const Manipulator& c : manipulators) {
    SCOPED_TRACE(c.name);
    // The reference's static type picks the operator, so the same object takes the general path
    // here and the inline one through c.m.
    const QNTmodifier& asAny = c.m;
    for (const bool preset : {true, false}) {
      RecordingDevice inlineDevice;
      RecordingDevice applyDevice;
      QNTprint inlinePrinter(&inlineDevice);
      QNTprint applyPrinter(&applyDevice);
      if (preset) {
        inlinePrinter << QNTdecN(3) << QNmHEX;
        applyPrinter << QNTdecN(3) << QNmHEX;
      }
      inlinePrinter << c.m;
      applyPrinter << asAny;
      // The formats are compared before anything is printed, because the first number resets them.
      EXPECT_EQ(inlinePrinter.format().radix, applyPrinter.format().radix);
      EXPECT_EQ(inlinePrinter.format().precision, applyPrinter.format().precision);
      EXPECT_EQ(inlinePrinter.format().upper, applyPrinter.format().upper);
      // 171 is AB in hexadecimal, 253 in octal and 10101011 in binary. The second 171 must be
      // plain decimal, which shows that both paths leave a one-shot format.
      inlinePrinter << 171 << '|' << 171;
      applyPrinter << 171 << '|' << 171;
      const std::string expected = std::string(preset ? c.preset : c.defaults) + "|171";
      EXPECT_EQ(inlineDevice.text, expected);
      EXPECT_EQ(applyDevice.text, expected);
    }
  }
}
