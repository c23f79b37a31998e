// The directory password digest: FNV-1a 64 against published vectors and a python3
// one-liner (case folding of every byte mixed in, the SSRC's bytes too, lowest first), and the
// 10-character rendering computed again in python3 from the same constants.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/telephony/directory/PasswordDigest.h"
#include "support/UnitRoot.h"

namespace {

// init(1) has to leave the letters as they are: "a" and "foobar" are lower case, so folding them
// to capitals would give other values. The empty text adds no byte and shows the starting value.
TEST(PasswordDigest, PublishedFnv1aVectorsWithoutCaseFolding) {
  struct Case {
    const char* text;
    uint64_t value;
  };
  for (const Case& c : {Case{"", 0xcbf29ce484222325ull}, Case{"a", 0xaf63dc4c8601ec8cull},
                        Case{"foobar", 0x85944171f73967e8ull}}) {
    PasswordDigest d;
    d.init(1);
    d.addText(c.text);
    EXPECT_EQ(c.value, d.value()) << c.text;
  }
}

TEST(PasswordDigest, CaseFoldingAndSsrcAgreeWithPython) {
  struct Case {
    const char* text;
    uint32_t ssrc;
  };
  for (const Case& c :
       {Case{"abc", 0}, Case{"Studio-Pass 7", 0x12345678u}, Case{"\xe4xyz", 0xFFFFFFFEu}}) {
    PasswordDigest d;
    d.init(0);
    d.addText(c.text);
    d.addU32(c.ssrc);
    const std::string rendered = d.render();
    std::string bytes;
    // Each byte becomes a \xNN escape, so no byte of the text can break the Python literal. The
    // mask with 15 drops the sign bits of a negative char: where char is signed, 0xe4 >> 4 is -2,
    // and -2 & 15 is 14, written as e.
    for (const char* p = c.text; *p; ++p)
      bytes += "\\x" + std::string(1, "0123456789abcdef"[(*p >> 4) & 15]) +
               std::string(1, "0123456789abcdef"[*p & 15]);
    // Python integers do not wrap, so M and W cut results to 64 and 32 bits. upper() runs after
    // the SSRC bytes are joined on, so the lowest byte of 0x12345678, 0x78, becomes 0x58. The
    // rendering uses all 64 bits of lo and hi: five characters take hi's low 30 bits, five take
    // hi's top 2 and lo's low 28 through mid, and lo's top 4 set the offset o.
    const std::string script =
        "M = 2**64 - 1\nW = 2**32 - 1\nv = 0xcbf29ce484222325\n"
        "data = (bytes(b'" +
        bytes + "') + (" + std::to_string(c.ssrc) +
        ").to_bytes(4, 'little')).upper()\n"
        "for x in data:\n    v = ((v ^ x) * 0x100000001b3) & M\n"
        "def mix(w):\n"
        "    w = (w * " +
        std::to_string(PasswordDigest::kMixMultiply1) +
        ") & W\n"
        "    w ^= w >> " +
        std::to_string(PasswordDigest::kMixShift1) +
        "\n"
        "    w = (w * " +
        std::to_string(PasswordDigest::kMixMultiply2) +
        ") & W\n"
        "    w ^= w >> " +
        std::to_string(PasswordDigest::kMixShift2) +
        "\n"
        "    return (w * " +
        std::to_string(PasswordDigest::kMixMultiply3) +
        ") & W\n"
        "lo, hi = mix(v & W), mix(v >> 32)\n"
        "a = '" +
        std::string(PasswordDigest::kAlphabet) +
        "'\n"
        "o = (lo >> 28) * " +
        std::to_string(PasswordDigest::kOffsetMultiplier) +
        "\n"
        "mid = (((lo << 32) | hi) >> 30) & W\n"
        "print(v, ''.join(a[(o + ((w >> 6 * k) & 63)) % 62] for w in (hi, mid) for k in "
        "range(5)))\n";
    int status = -1;
    EXPECT_EQ(qntest::pythonOutput(script, &status), std::to_string(d.value()) + " " + rendered)
        << c.text;
    EXPECT_EQ(0, status);
    // Without the length check an empty rendering would pass the loop that follows.
    ASSERT_EQ(10u, rendered.size());
    for (char ch : rendered) EXPECT_NE(nullptr, std::strchr(PasswordDigest::kAlphabet, ch));
  }
}

TEST(PasswordDigest, LetterCaseDoesNotMatterAndTheEmptyTextIsTheBasis) {
  PasswordDigest lower, upper, empty;
  lower.init(0);
  lower.addText("abc");
  upper.init(0);
  upper.addText("ABC");
  EXPECT_EQ(lower.value(), upper.value());
  EXPECT_STREQ(std::string(lower.render()).c_str(), upper.render());
  empty.init(0);
  empty.addText("");
  EXPECT_EQ(PasswordDigest::kOffsetBasis, empty.value());
}

}  // namespace
