// The base64 encoder against coreutils base64, with and without line breaks.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTbase64Dec.h"
#include "QNFTlib/containers/QNTbase64Enc.h"
#include "support/UnitRoot.h"

namespace {

// The generator comes in by reference, so successive calls continue one sequence; a copy would
// give the same bytes every time.
std::string bytesOf(std::mt19937& random, size_t n) {
  std::string bytes(n, 0);
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Copies the text out, since the encoder writes its next result into the same buffer. A refused
// input becomes "(null)", because a std::string must not be built from a null pointer.
std::string encode(QNTbase64Enc& enc, const std::string& bytes) {
  const char* text = enc.encode(bytes.data(), static_cast<int32_t>(bytes.size()));
  return text == nullptr ? "(null)" : text;
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  // The search goes on behind the inserted text, so a replacement is never searched again.
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}

// Supplies the expected texts by running the real base64 command on a file inside a temporary
// root; real() turns the path in that root into one the command can open.
class QNTbase64EncTool : public ::testing::Test {
 protected:
  // coreutils' text for the bytes; width 0 means one line.
  std::string tool(const std::string& bytes, int width) {
    root_.writeFile("/tmp/in.bin", bytes);
    return qntest::commandOutput(
        {"base64", "-w", std::to_string(width), root_.real("/tmp/in.bin")});
  }
  qntest::UnitRoot root_;
};

TEST_F(QNTbase64EncTool, MatchesCoreutilsWithoutLineBreaks) {
  std::mt19937 random(4711);
  QNTbase64Enc enc;
  std::vector<size_t> sizes;
  // Sizes 1 to 70 meet each padding case many times; the larger ones make the encoder's buffer
  // grow.
  for (size_t n = 1; n <= 70; ++n) sizes.push_back(n);
  for (size_t n : {1000, 4095, 4096, 65537}) sizes.push_back(n);
  std::string expected;
  for (size_t n : sizes) {
    const std::string bytes = bytesOf(random, n);
    // One tool run for all blocks: each block's text on a line of its own.
    expected += encode(enc, bytes) + "\n";
    root_.writeFile("/tmp/block" + std::to_string(n), bytes);
  }
  // The last "sh" becomes $0, so "$@" holds only the block files. The echo is needed because
  // base64 -w 0 ends its text without a line break.
  std::vector<std::string> argv = {"sh", "-c", "for f in \"$@\"; do base64 -w 0 \"$f\"; echo; done",
                                   "sh"};
  // Same order as the loop above, since the two outputs are compared as one text.
  for (size_t n : sizes) argv.push_back(root_.real("/tmp/block" + std::to_string(n)));
  const std::string toolText = qntest::commandOutput(argv);
  EXPECT_EQ(expected, toolText);
}

TEST_F(QNTbase64EncTool, MatchesCoreutilsWithLineBreaks) {
  std::mt19937 random(815);
  QNTbase64Enc enc;
  // Groups of four characters: lines of 4, 76 and 80 characters.
  for (int groups : {1, 19, 20}) {
    for (size_t n : {1, 2, 3, 56, 57, 58, 59, 60, 61, 62, 119, 120, 121, 180, 1000, 6000}) {
      SCOPED_TRACE(std::to_string(groups) + " groups, " + std::to_string(n) + " bytes");
      const std::string bytes = bytesOf(random, n);
      enc.lineBreak = "\n";
      enc.groupsPerLine = groups;
      const std::string lf = encode(enc, bytes);
      // Our break follows a full line only; coreutils also ends the last short line.
      const bool endsFull = n % (3 * groups) == 0;
      EXPECT_EQ(lf.back() == '\n', endsFull);
      EXPECT_EQ(endsFull ? lf : lf + "\n", tool(bytes, 4 * groups));
      enc.lineBreak = "\r\n";
      // The kind of break must not change where the lines end, so the CRLF text has to become the
      // LF text.
      EXPECT_EQ(replaceAll(encode(enc, bytes), "\r\n", "\n"), lf);
    }
  }
}

TEST(QNTbase64Enc, LineBreakRules) {
  QNTbase64Enc enc;
  enc.lineBreak = "\r\n";
  enc.groupsPerLine = 20;
  const std::string sixty(60, 'x');
  // 60 bytes make 20 groups, or 80 characters. Cutting there removes the break and leaves the bare
  // line for the comparisons below.
  const std::string line = std::string(encode(enc, sixty)).substr(0, 80);
  EXPECT_EQ(encode(enc, sixty), line + "\r\n");
  EXPECT_EQ(encode(enc, sixty + "y"), line + "\r\neQ==");
  EXPECT_EQ(encode(enc, sixty + "yz"), line + "\r\neXo=");
  EXPECT_EQ(encode(enc, sixty + sixty), line + "\r\n" + line + "\r\n");
  EXPECT_EQ(encode(enc, "abc"), "YWJj");
  // Breaks are off without a text, with an empty one, or without groups.
  for (const char* lineBreak : {static_cast<const char*>(nullptr), ""}) {
    enc.lineBreak = lineBreak;
    EXPECT_EQ(encode(enc, sixty), line);
  }
  enc.lineBreak = "\r\n";
  // The loop above left an empty break text, so it is set again first; otherwise these counts
  // would not be what turns the breaks off.
  for (int groups : {0, -1, -20}) {
    enc.groupsPerLine = groups;
    EXPECT_EQ(encode(enc, sixty + sixty), line + line);
  }
}

TEST(QNTbase64Enc, EmptyInputsAndTheAlphabet) {
  QNTbase64Enc enc;
  // These bytes split into 62, 63, 62, 63, so the text consists of nothing but the two characters
  // that setLastChars replaces.
  const uint8_t bytes[] = {0xFB, 0xFF, 0xBF};
  EXPECT_STREQ(enc.encode(bytes, 0), "");
  EXPECT_STREQ(enc.encode(bytes, -5), "");
  EXPECT_STREQ(enc.encode(nullptr, 3), "");
  EXPECT_STREQ(enc.encodeText(""), "");
  EXPECT_STREQ(enc.encodeText(nullptr), "");
  EXPECT_EQ(enc.capacity(), 0);  // the buffer is not touched for them
  EXPECT_STREQ(enc.encode(bytes, 3), "+/+/");
  enc.setLastChars("-_");
  EXPECT_STREQ(enc.encode(bytes, 3), "-_-_");
  // A text that is not two characters long brings back "+/" instead of keeping the pair set
  // before. The same holds for null, which is why "-_" is set again before that check.
  enc.setLastChars("-_.");
  EXPECT_STREQ(enc.encode(bytes, 3), "+/+/");
  enc.setLastChars("-_");
  enc.setLastChars(nullptr);
  EXPECT_STREQ(enc.encode(bytes, 3), "+/+/");
  EXPECT_STREQ(enc.encodeText("Man"), "TWFu");
  EXPECT_STREQ(enc.encodeText("Ma"), "TWE=");
  EXPECT_STREQ(enc.encodeText("M"), "TQ==");
}

TEST(QNTbase64Enc, ReusesItsBuffer) {
  QNTbase64Enc enc;
  const std::string big(300, 'a');
  // Valid only until the next encode: the shorter text below goes into the same memory, and first
  // then points to that.
  const char* first = enc.encode(big.data(), 300);
  const int32_t capacity = enc.capacity();
  EXPECT_EQ(capacity, 300 * 4 / 3 + 10);
  const char* second = enc.encodeText("abc");
  EXPECT_EQ(first, second);
  EXPECT_EQ(enc.capacity(), capacity);
  EXPECT_STREQ(second, "YWJj");
  // The decoder reads the text back.
  QNTbase64Dec dec(false);
  const char* text = enc.encode(big.data(), 300);
  ASSERT_EQ(dec.decodeTextToBuffer(text), 300);
  EXPECT_EQ(std::memcmp(dec.buffer(), big.data(), 300), 0);
}

// Sizes are computed in 64 bits: a text that would not fit in the buffer's 32-bit
// capacity is refused before any byte is read.
TEST(QNTbase64Enc, RefusesTextsThatDoNotFit) {
  QNTbase64Enc enc;
  // One byte is enough as input, because a refused call must not read it; an encoder that started
  // on the data would run past it.
  const uint8_t byte = 0;
  // 2000000000 bytes need about 2.67 billion characters, more than the 2147483647 of a signed
  // 32-bit number.
  EXPECT_EQ(enc.encode(&byte, 2000000000), nullptr);
  enc.lineBreak = "\r\n\r\n";
  enc.groupsPerLine = 1;
  // The text alone, about 1.33 billion characters, would fit; a break of four characters after
  // each group doubles it beyond the limit.
  EXPECT_EQ(enc.encode(&byte, 1000000000), nullptr);
  EXPECT_EQ(enc.capacity(), 0);
  // A refusal leaves the encoder usable and its settings in force.
  EXPECT_STREQ(enc.encodeText("abc"), "YWJj\r\n\r\n");
}

}  // namespace
