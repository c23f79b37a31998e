// The encoding checks, the legacy upgrader and the wide line reader.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/text/QNTencodingChecks.h"
#include "QNFTlib/text/QNTlegacyToUTF8.h"
#include "QNFTlib/text/QNTtextErrors.h"
#include "QNFTlib/text/QNTwideLineReader.h"
#include "lib/QNFTlib/text/PythonCheck.h"

namespace {

TEST(EncodingChecks, Table) {
  struct {
    const char* text;
    bool high;
    int level;
    int fit;
    int guess;
  } cases[] = {
      {"plain", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"\xC3\xA4", true, 1, 7, 1},
      {"\xD0\x96", true, 2, 1, 2},
      {"\xE2\x82\xAC", true, 3, 3, 2},
      {"\xE2\x94\x80", true, 3, 5, 2},
      {"\xC4\x80", true, 2, 1, 2},
      {"\xF0\x9F\x98\x80", true, 4, 1, 2},
      {"\xE4", true, -1, kCharsetShortSequence, 2},
      {"\x80", true, -1, kCharsetBadLead, 2},
      {"\xC0\x80", true, -1, kCharsetBadLead, 2},
      {"\xC1\xBF", true, -1, kCharsetBadLead, 2},
      {"Gr\xFC\xDF"
       "e",
       true, -1, kCharsetBadLead, 2},
      {"Gr\x81\xE1"
       "e",
       true, -1, kCharsetBadLead, 3},
      {"\x84\x94\x81\xE4", true, -1, kCharsetBadLead, 3},
      {nullptr, false, -3, kCharsetNullText, 0},
  };
  for (const auto& k : cases) {
    // The null row needs its own label, because hex takes a std::string, which cannot be built
    // from a null pointer.
    SCOPED_TRACE(k.text ? texttest::hex(k.text) : "null");
    EXPECT_EQ(QNFhasHighBytes(k.text), k.high);
    EXPECT_EQ(QNFutf8Level(k.text), k.level);
    EXPECT_EQ(QNFutf8Fit(k.text), k.fit);
    EXPECT_EQ(QNFguessCharset(k.text), k.guess);
  }
}

// For every BMP character, which legacy code page can hold it, as python's cp437
// and cp1252 (with the five undefined bytes standing for themselves) say.
TEST(EncodingChecks, FitMatchesPythonsCodePagesOverTheBmp) {
  // Prints one digit per character, 1, 3, 5 or 7, so the position in the output identifies the
  // character.
  const std::string expected = texttest::python(R"(
def ansi(b):
    try:
        return bytes([b]).decode('cp1252')
    except UnicodeDecodeError:
        return chr(b)
ansi_chars = {ansi(b) for b in range(128, 256)}
out = []
for c in range(0x80, 0x10000):
    if 0xD800 <= c <= 0xDFFF:
        continue
    try:
        chr(c).encode('cp437')
        dos = 4
    except UnicodeEncodeError:
        dos = 0
    out.append(str(1 | dos | (2 if chr(c) in ansi_chars else 0)))
print(''.join(out)))");
  std::string got;
  for (uint32_t c = 0x80; c < 0x10000; ++c) {
    // Skips the surrogates just as the script does; otherwise the digits after them would be
    // compared with those of other characters.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // Encodes c by hand, in two bytes below 0x800 and in three from there on: U+20AC becomes E2 82
    // AC.
    const std::string text = c < 0x800 ? std::string{static_cast<char>(0xC0 | (c >> 6)),
                                                     static_cast<char>(0x80 | (c & 0x3F))}
                                       : std::string{static_cast<char>(0xE0 | (c >> 12)),
                                                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                                                     static_cast<char>(0x80 | (c & 0x3F))};
    got += std::to_string(QNFutf8Fit(text.c_str()));
  }
  EXPECT_EQ(got, expected);
}

// One upgrader takes the whole series, because the counters add up over the calls. The null text
// at the end returns -3 and raises none of the four.
TEST(LegacyToUtf8, ProcessCountsWhatItMeets) {
  QNTlegacyToUTF8 up;
  EXPECT_EQ(up.process("Gr\xFC\xDF"
                       "e"),
            1);
  EXPECT_STREQ(up.result(),
               "Gr\xC3\xBC\xC3\x9F"
               "e");
  // The same word in DOS bytes, which must give the same UTF-8 as the ANSI spelling above.
  EXPECT_EQ(up.process("Gr\x81\xE1"
                       "e"),
            1);
  EXPECT_STREQ(up.result(),
               "Gr\xC3\xBC\xC3\x9F"
               "e");
  EXPECT_EQ(up.process("Gr\xC3\xBC\xC3\x9F"
                       "e"),
            -1);
  // 0x82 is not among the bytes of the upgrade table, so the conversion stops there and the result
  // keeps what came before it.
  EXPECT_EQ(up.process("a\x82z"), -2);
  EXPECT_STREQ(up.result(), "a");
  EXPECT_EQ(up.process("plain"), 0);
  EXPECT_EQ(up.process(nullptr), -3);
  EXPECT_EQ(up.converted(), 2);
  EXPECT_EQ(up.alreadyUtf8(), 1);
  EXPECT_EQ(up.failed(), 1);
  EXPECT_EQ(up.asciiOnly(), 1);
}

// Every byte of the upgrade table, checked against the character python's code pages
// give it: the DOS form for 129, 132, 148, 153, 154 and 225, the ANSI form otherwise.
TEST(LegacyToUtf8, UpgradeTableMatchesPythonsCodePages) {
  const std::string expected = texttest::python(R"(
dos = [129, 132, 148, 153, 154, 225]
ansi = [128, 252, 228, 246, 214, 220, 223, 196, 201, 224, 231, 232, 233, 237, 239, 242, 243, 250]
text = bytes(sorted(dos + ansi))
print(''.join(bytes([b]).decode('cp437' if b in dos else 'cp1252') for b in text).encode().hex()))");
  std::string text;
  // These must be the script's 24 bytes in ascending order, since the script sorts its two lists
  // before decoding them.
  for (int b : {128, 129, 132, 148, 153, 154, 196, 201, 214, 220, 223, 224,
                225, 228, 231, 232, 233, 237, 239, 242, 243, 246, 250, 252}) {
    text += static_cast<char>(b);
  }
  QNTlegacyToUTF8 up;
  EXPECT_TRUE(up.upgrade(text.c_str()));
  EXPECT_EQ(texttest::hex(up.result()), expected);
}

TEST(LegacyToUtf8, UpgradeGrowsForLongTextsAndEmptiesForTheEmptyText) {
  QNTlegacyToUTF8 up;
  EXPECT_TRUE(up.upgrade("x"));
  // Every one of the 1000 bytes becomes three, so the result needs 3000 bytes and a terminator
  // after a first text of one character.
  const std::string euros(1000, '\x80');
  EXPECT_TRUE(up.upgrade(euros.c_str()));
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "\xE2\x82\xAC";
  EXPECT_EQ(std::string(up.result()), expected);
  EXPECT_TRUE(up.upgrade(""));
  EXPECT_STREQ(up.result(), "");
  EXPECT_FALSE(up.upgrade(nullptr));
}

// Turns a null line into visible text, so that a failed read shows up as a mismatch instead of
// building a string from a null pointer.
std::wstring text(const wchar_t* line) { return line == nullptr ? L"<null>" : line; }

class WideLineReaderTest : public ::testing::Test {
 protected:
  FILE* file(const std::string& content) {
    // Written past the stream, which must stay unoriented for the wide reads.
    f_ = tmpfile();
    files_.push_back(f_);
    EXPECT_EQ(write(fileno(f_), content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    // The write moved the file offset to the end; the stream shares that offset and would
    // otherwise find nothing to read.
    lseek(fileno(f_), 0, SEEK_SET);
    return f_;
  }
  void TearDown() override {
    for (FILE* f : files_) fclose(f);
  }
  // Owns the streams until TearDown, which runs after the readers in the test body are gone.
  std::vector<FILE*> files_;
  FILE* f_ = nullptr;
};

TEST_F(WideLineReaderTest, LinesWithoutCrAndLf) {
  QNTwideLineReader r;
  r.attach(file("a\r\nb"));
  EXPECT_STREQ(r.lineNoCR(), L"a");
  EXPECT_STREQ(r.lineNoCR(), L"b");
  EXPECT_EQ(r.lineNoCR(), nullptr);
  // The reader goes on working after it has met the end, once the stream is set back.
  rewind(f_);
  EXPECT_STREQ(r.line(), L"a\r");
}

TEST_F(WideLineReaderTest, LongLinesGrowTheBufferUpToTheLimit) {
  const std::wstring longLine(1500, L'x');
  QNTwideLineReader r;
  r.maxCapacity = 2000;
  r.attach(file(std::string(1500, 'x') + "\nshort\n"));
  EXPECT_EQ(text(r.line()), longLine);
  // The buffer grows to exactly the limit, not past it.
  EXPECT_EQ(r.capacity(), 2000);
  EXPECT_STREQ(r.line(), L"short");
  QNTwideLineReader limited;
  limited.maxCapacity = 1000;
  limited.attach(file(std::string(1500, 'x')));
  // A line above the limit gives null, not its first part.
  EXPECT_EQ(limited.line(), nullptr);
}

TEST_F(WideLineReaderTest, ALineFillingTheBufferExactlyAtTheEnd) {
  QNTwideLineReader r;
  r.maxCapacity = 4000;
  // 999 characters and the terminator take 1000 places, and no line feed follows to mark the end
  // of the line.
  r.attach(file(std::string(999, 'y')));
  EXPECT_EQ(text(r.line()), std::wstring(999, L'y'));
  EXPECT_EQ(r.line(), nullptr);
  r.attach(nullptr);
  EXPECT_EQ(r.capacity(), 0);
  EXPECT_EQ(r.line(), nullptr);
}

}  // namespace
