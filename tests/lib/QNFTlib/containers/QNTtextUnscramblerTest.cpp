/*
 * Checks that scrambled text comes back unchanged, and how empty, overlong and malformed input is
 * told apart. A local function scrambles by moving and masking bytes and then encoding them as
 * base64, using the unscrambler's own constants.
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTbase64Enc.h"
#include "QNFTlib/containers/QNTtextUnscrambler.h"

namespace {

// The scrambled form as the unscrambler's header defines it.
std::string scramble(const std::string& text) {
  using U = QNTtextUnscrambler;
  const int n = static_cast<int>(text.size());
  std::string bytes(text.size(), 0);
  for (int i = 0; i < n; ++i) {
    // The n inside the step drops out modulo n, so character i goes to (kStart + i * kStride) % n.
    // The product is formed in 64 bits.
    const int64_t to = (U::kStart + int64_t{i} * (n + U::kStride)) % n;
    bytes[to] = static_cast<char>(text[i] ^ ((U::kMaskStart + i * U::kMaskStep) & 0xFF));
  }
  QNTbase64Enc enc;
  return enc.encode(bytes.data(), n);
}

TEST(QNTtextUnscrambler, RecoversScrambledTexts) {
  QNTtextUnscrambler u;
  for (size_t n : {1, 2, 7, 8, 9, 100, 255, 256}) {
    SCOPED_TRACE(n);
    std::string text;
    for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
    const std::string scrambled = scramble(text);
    EXPECT_NE(scrambled.find(text.substr(0, 3)), 0u);
    const char* out = u.unscramble(scrambled.c_str());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(u.length(), static_cast<int>(n));
    EXPECT_EQ(std::string(out, n), text);
    EXPECT_EQ(out[n], 0);
  }
  // Every byte value, a NUL included.
  std::string all;
  for (int b = 0; b < 200; ++b) all += static_cast<char>(b);
  // The scrambled string is a temporary that is gone after this line, so the result must not point
  // into it. The text begins with a zero byte and has to be read by length().
  const char* out = u.unscramble(scramble(all).c_str());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(out, u.length()), all);
}

TEST(QNTtextUnscrambler, EmptyTooLongAndBadInput) {
  QNTtextUnscrambler u;
  EXPECT_STREQ(u.unscramble(""), "");
  EXPECT_STREQ(u.unscramble(nullptr), "");
  EXPECT_STREQ(u.unscramble("QQ="), "");  // decodes to nothing
  EXPECT_EQ(u.length(), 0);
  // 257 is one more than the longest text accepted above. Failure gives null, whereas empty input
  // gives an empty string.
  EXPECT_EQ(u.unscramble(scramble(std::string(257, 'x')).c_str()), nullptr);
  EXPECT_EQ(u.unscramble("QU*D"), nullptr);
  EXPECT_EQ(u.length(), 0);
}

}  // namespace
