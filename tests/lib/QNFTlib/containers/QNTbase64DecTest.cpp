/*
 * Checks the base64 decoder against fixed texts and against what coreutils encodes. The
 * constructor flag decides whether line breaks are skipped or count as bad input. A decode returns
 * the number of bytes or an error code and puts a NUL behind what it wrote; the tests use that NUL
 * to read the output after an error too. Output goes either to memory of the caller, which may be
 * the input itself, or to a buffer that the decoder owns and reuses.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTbase64Dec.h"
#include "QNFTlib/containers/QNTcontainersErrors.h"
#include "support/UnitRoot.h"

namespace {

struct Decoded {
  int result;
  std::string bytes;  // the output up to the result length, or up to the NUL after an error
};

// Decodes into memory filled with 0xEE, so bytes that the decoder did not write show up in a
// comparison. The spare bytes leave room for the NUL when the input is empty.
Decoded decode(const std::string& in, bool allowLineBreaks) {
  QNTbase64Dec dec(allowLineBreaks);
  std::vector<uint8_t> out(in.size() + 4, 0xEE);
  const int result = dec.decode(in.data(), static_cast<int>(in.size()), out.data());
  const auto* text = reinterpret_cast<const char*>(out.data());
  // With a good result the length counts, so zero bytes inside the data are kept; after an error
  // only the NUL marks the end.
  return {result, result >= 0 ? std::string(text, result) : std::string(text)};
}

TEST(QNTbase64Dec, DecodesTheAlphabetsAndPadding) {
  struct Case {
    std::string in;
    bool lineBreaks;
    int result;
    std::string bytes;
  };
  // The last rows cover the characters for 62 and 63: '-' and '.' both stand for '+', and '_' for
  // '/'. "./.." is 62, 63, 62, 62, which gives the bytes fb ff be.
  const Case cases[] = {
      {"QUJD", false, 3, "ABC"},
      {"QQ==", false, 1, "A"},
      {"QUI=", false, 2, "AB"},
      {"QUJDRA", false, 3, "ABC"},  // the short rest is ignored
      {"QUJD\r\nRA==", true, 4, "ABCD"},
      {"\nQU\rJD\n", true, 3, "ABC"},
      {"QUJD\r\nRA==", false, kBase64BadInput, "ABC"},
      {"QU*D", false, kBase64BadInput, ""},
      {"QUJDQU J", false, kBase64BadInput, "ABC"},
      {"QUJD\nQQ\n", true, kBase64BadInput, "ABC"},  // ends inside a group
      {"", false, 0, ""},
      {"QQ=", false, 0, ""},
      {"-_-_", false, 3, "\xfb\xff\xbf"},
      {"+/+/", false, 3, "\xfb\xff\xbf"},
      {"./..", false, 3, "\xfb\xff\xbe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Decoded d = decode(c.in, c.lineBreaks);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.bytes, c.bytes);
  }
}

// A padded group is still written as three bytes: "QQ==" counts as one byte but fills out[0] to
// out[2], and the NUL follows in out[3]. An output sized by the result alone would be too small.
TEST(QNTbase64Dec, WritesANulBehindTheBytes) {
  QNTbase64Dec dec(false);
  uint8_t out[8];
  std::fill(std::begin(out), std::end(out), 0xEE);
  EXPECT_EQ(dec.decode("QQ==", 4, out), 1);
  EXPECT_EQ(out[0], 'A');
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);  // the NUL at the write position
  EXPECT_EQ(out[4], 0xEE);

  out[0] = 0xEE;
  EXPECT_EQ(dec.decode("", 0, out), 0);
  EXPECT_EQ(out[0], 0);
}

TEST(QNTbase64Dec, NullArgumentsAreRefused) {
  QNTbase64Dec dec(true);
  // Exactly the three bytes of one group and the NUL.
  uint8_t out[4];
  EXPECT_EQ(dec.decode(nullptr, 4, out), kBase64NullArgument);
  EXPECT_EQ(dec.decode("QUJD", 4, nullptr), kBase64NullArgument);
  EXPECT_EQ(dec.decodeToBuffer(nullptr, 4), kBase64NullArgument);
  EXPECT_EQ(dec.decodeTextToBuffer(nullptr), kBase64NullArgument);
  EXPECT_EQ(dec.decodeText(nullptr, out), kBase64NullArgument);
  EXPECT_EQ(dec.decodeText("QUJD", out), 3);
}

TEST(QNTbase64Dec, OwnBufferHoldsEmptyInputAndKeepsALargerOne) {
  QNTbase64Dec dec(false);
  EXPECT_EQ(dec.decodeToBuffer("", 0), 0);  // an empty Basic credential
  // Even an empty input needs a buffer, so that the caller can read the result as an empty text.
  ASSERT_GE(dec.size(), 1);
  EXPECT_EQ(dec.buffer()[0], 0);

  EXPECT_EQ(dec.decodeTextToBuffer("QUJDREVG"), 6);
  EXPECT_EQ(dec.size(), 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dec.buffer())), "ABCDEF");
  // Kept to show that a shorter text is decoded into the same memory; the pointer from buffer()
  // thus shows the new bytes after the next decode.
  const uint8_t* large = dec.buffer();
  EXPECT_EQ(dec.decodeTextToBuffer("QQ=="), 1);
  EXPECT_EQ(dec.buffer(), large);
  EXPECT_EQ(dec.size(), 8);
  // A negative length counts as empty input, not as an error.
  EXPECT_EQ(dec.decodeToBuffer("", -3), 0);
}

// Works because four characters are read for three bytes written, so writing never overtakes
// reading. The 16 characters here become 11 bytes, and the length passed leaves out the NUL of the
// literal.
TEST(QNTbase64Dec, DecodesInPlace) {
  char text[] = "dXNlcjpzZWNyZXQ=";
  QNTbase64Dec dec(false);
  const int n =
      dec.decode(text, static_cast<int>(sizeof text - 1), reinterpret_cast<uint8_t*>(text));
  EXPECT_EQ(n, 11);
  EXPECT_STREQ(text, "user:secret");
}

// Random blobs encoded by coreutils, in one line, in 76-character lines, in CRLF lines
// and in the URL-safe alphabet.
TEST(QNTbase64Dec, AgreesWithCoreutilsOnRandomBlobs) {
  qntest::UnitRoot root;
  std::mt19937 rng(2024);
  std::vector<std::string> blobs;
  for (int i = 0; i < 120; ++i) {
    // The first hundred blobs have the sizes 0 to 99, which covers the empty one and all three
    // kinds of padding; the others have random sizes below 5000. The fixed seed makes each run use
    // the same data.
    const int size = i < 100 ? i : static_cast<int>(rng() % 5000);
    std::string blob(size, '\0');
    for (char& c : blob) c = static_cast<char>(rng());
    root.writeFile("/tmp/b64/" + std::to_string(i) + ".bin", blob);
    blobs.push_back(blob);
  }
  const std::string dir = root.real("/tmp/b64");
  int status = -1;
  // The "sh" after the script becomes $0, so the directory arrives as $1.
  qntest::commandOutput({"sh", "-c",
                         "cd \"$1\" && for f in *.bin; do base64 -w 0 $f > $f.one && "
                         "base64 $f > $f.lf && base64 $f | sed 's/$/\\r/' > $f.crlf && "
                         "basenc --base64url -w 0 $f > $f.url; done",
                         "sh", dir},
                        &status);
  ASSERT_EQ(status, 0);
  for (size_t i = 0; i < blobs.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string base = "/tmp/b64/" + std::to_string(i) + ".bin";
    for (const char* form : {".one", ".lf", ".crlf", ".url"}) {
      SCOPED_TRACE(form);
      const std::string text = root.readFile(base + form);
      QNTbase64Dec dec(true);
      const int n = dec.decodeToBuffer(text.data(), static_cast<int>(text.size()));
      // Stops the test on a wrong length, because the next line reads n bytes from the buffer.
      ASSERT_EQ(n, static_cast<int>(blobs[i].size()));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(dec.buffer()), n), blobs[i]);
    }
    const std::string lines = root.readFile(base + ".lf");
    // A single full line has 77 characters with its break and a second line brings at least 82, so
    // the limit picks texts of two lines or more.
    if (lines.size() > 78) {  // a line break inside the text, not only at its end
      QNTbase64Dec strict(false);
      EXPECT_EQ(strict.decodeToBuffer(lines.data(), static_cast<int>(lines.size())),
                kBase64BadInput);
    }
  }
}

}  // namespace
