/*
 * Checks the table that holds case class, case partner, upper form and sort weight for the 256
 * byte values. The case columns are compared with rows printed by a python3 child process, so
 * python3 must be on the path. The weights are compared with groups of characters written out by
 * hand in sort order.
 */
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/strings/QNTcharTable.h"
#include "support/UnitRoot.h"

namespace {

// Class, partner and upper form of every byte, read off python3's cp1252
// codec: a letter has a case partner when its other case is one cp1252 byte.
const char* const kPythonCaseTable = R"(python3 -c '
def one(ch):
    try:
        e = ch.encode("cp1252")
    except UnicodeEncodeError:
        return None
    return e[0] if len(e) == 1 else None
for b in range(256):
    try:
        ch = bytes([b]).decode("cp1252")
    except UnicodeDecodeError:
        print(b, 0, 0, b); continue
    up, lo = one(ch.upper()), one(ch.lower())
    if ch.upper() != ch and up is not None:
        print(b, 1, up, up)
    elif ch.lower() != ch and lo is not None:
        print(b, 2, lo, b)
    else:
        print(b, 0, 0, b)
')";

TEST(QNTcharTable, CaseFormsMatchPythonCp1252) {
  int status = -1;
  std::istringstream lines(qntest::shellOutput(kPythonCaseTable, &status));
  ASSERT_EQ(status, 0);
  // Python prints a row for undecodable bytes too, so 256 rows must arrive. A row that fails to
  // parse ends the loop early without an error, and the count below catches that.
  int rows = 0;
  for (int b, cls, other, upper; lines >> b >> cls >> other >> upper; ++rows) {
    SCOPED_TRACE(b);
    const QNTcharInfo& e = charInfo(b);
    EXPECT_EQ(e.cls, cls);
    EXPECT_EQ(e.other, other);
    EXPECT_EQ(e.upper, upper);
    EXPECT_EQ(QNFtoUpper(b), upper);
  }
  EXPECT_EQ(rows, 256);
}

// The set drops repeats, so 256 entries mean that no two bytes share a weight.
TEST(QNTcharTable, WeightsAreAPermutation) {
  std::set<int> weights;
  for (int c = 0; c < 256; ++c) weights.insert(charTable()[c].weight);
  EXPECT_EQ(weights.size(), 256u);
}

TEST(QNTcharTable, CollationOrder) {
  // Each group of the order, with the weight its first member gets.
  struct Group {
    // The literals are split where a hex escape is followed by a letter from A to F, since "\xC6B"
    // would be read as one longer escape.
    const char* members;
    int firstWeight;
  } groups[] = {
      {"A\xC0\xC1\xC2\xC3\xC4\xC5\xC6"
       "BC\xC7"
       "D\xD0"
       "E\xC8\xC9\xCA\xCB"
       "FGHI\xCC\xCD\xCE\xCF"
       "JKLMN\xD1"
       "O\xD2\xD3\xD4\xD5\xD6\xD8\x8C"
       "P\xDE"
       "QRS\x8A"
       "TU\xD9\xDA\xDB\xDC"
       "VWXY\xDD\x9F"
       "Z\x8E",
       65},
      {"[\\]^_`", 125},
      {"a\xE0\xE1\xE2\xE3\xE4\xE5\xE6"
       "bc\xE7"
       "d\xF0"
       "e\xE8\xE9\xEA\xEB"
       "fghi\xEC\xED\xEE\xEF"
       "jklmn\xF1"
       "o\xF2\xF3\xF4\xF5\xF6\xF8\x9C"
       "p\xFE"
       "qrs\xDF\x9A"
       "tu\xF9\xFA\xFB\xFC"
       "vwxy\xFD\xFF"
       "z\x9E",
       131},
      {"{|}~\x7F", 192},
  };
  for (const Group& g : groups) {
    // Weights run on without gaps: the first group has 60 members, so it covers 65 to 124 and the
    // next one starts at 125.
    int weight = g.firstWeight;
    for (const char* p = g.members; *p != 0; ++p) {
      SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(*p)));
      EXPECT_EQ(charInfo(*p).weight, weight++);
    }
  }
  for (int c = 0; c <= 64; ++c) EXPECT_EQ(charInfo(c).weight, c);
  EXPECT_EQ(charInfo(128).weight, 197);  // the euro sign opens the rest
  EXPECT_EQ(charInfo(247).weight, 255);  // the division sign closes it
}

TEST(QNTcharTable, EdgeCases) {
  EXPECT_EQ(QNFtoUpper(228), 196);
  // The upper form is not simply 32 less: 255 - 32 would be 223, which is a different letter and
  // has no one-byte upper form itself.
  EXPECT_EQ(QNFtoUpper(255), 159);
  EXPECT_EQ(QNFtoUpper(223), 223);
  EXPECT_EQ(QNFtoUpper(254), 222);
  for (int c : {223, 170, 181, 186}) EXPECT_EQ(charInfo(c).cls, QNTcharInfo::kNoCase);
  // A negative char must reach the entry of its unsigned byte: -28 + 256 = 228.
  EXPECT_EQ(&charInfo(-28), &charInfo(228));
}

}  // namespace
