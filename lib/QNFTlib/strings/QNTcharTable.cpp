/*
 * Builds the 256-entry table at compile time, so that a lookup is only an index. One pass gives
 * each byte its case class and partner; the next numbers the bytes in collation order: 0 to 64
 * unchanged, upper-case letters, the six characters between the cases, lower-case letters, five
 * more, then the leftover high bytes. The static asserts stop the build when an edit to the order
 * strings breaks this numbering.
 */
#include "QNFTlib/strings/QNTcharTable.h"

#include <array>
#include <string_view>

namespace {

using Table = std::array<QNTcharInfo, 256>;

// Collation order of the upper-case letters, each accented form right after
// its base letter (weights 65..124), and of the lower-case ones (131..191).
constexpr std::string_view kUpperOrder =
    "A\xC0\xC1\xC2\xC3\xC4\xC5\xC6"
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
    "Z\x8E";
// The literals are split because a hex escape would swallow a following letter from A to F. \xDF
// makes this string one longer than the upper one: it sorts after s but has no case partner.
constexpr std::string_view kLowerOrder =
    "a\xE0\xE1\xE2\xE3\xE4\xE5\xE6"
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
    "z\x9E";
constexpr std::string_view kBetweenCases = "[\\]^_`";
constexpr std::string_view kAfterLower = "{|}~\x7F";

constexpr void pair(Table& t, int upper, int lower) {
  t[upper].cls = QNTcharInfo::kUpper;
  t[upper].other = static_cast<uint8_t>(lower);
  t[lower].cls = QNTcharInfo::kLower;
  t[lower].other = static_cast<uint8_t>(upper);
  t[lower].upper = static_cast<uint8_t>(upper);
}

// Overwrites whole entries, weights included, so it must run before setWeights. The loops leave
// out 215, 223 and 247, which stay kNoCase.
constexpr void setCases(Table& t) {
  for (int c = 0; c < 256; ++c) t[c] = {QNTcharInfo::kNoCase, 0, 0, static_cast<uint8_t>(c)};
  for (int c = 'A'; c <= 'Z'; ++c) pair(t, c, c + 32);
  for (int c = 192; c <= 214; ++c) pair(t, c, c + 32);
  for (int c = 216; c <= 222; ++c) pair(t, c, c + 32);
  pair(t, 138, 154);
  pair(t, 140, 156);
  pair(t, 142, 158);
  pair(t, 159, 255);
}

constexpr int assign(Table& t, std::array<bool, 256>& done, std::string_view order, int weight) {
  for (char ch : order) {
    auto c = static_cast<unsigned char>(ch);
    t[c].weight = static_cast<uint8_t>(weight++);
    done[c] = true;
  }
  return weight;
}

constexpr void setWeights(Table& t) {
  std::array<bool, 256> done{};
  for (int c = 0; c <= 64; ++c) {
    t[c].weight = static_cast<uint8_t>(c);
    done[c] = true;
  }
  int weight = assign(t, done, kUpperOrder, 65);
  weight = assign(t, done, kBetweenCases, weight);
  weight = assign(t, done, kLowerOrder, weight);
  weight = assign(t, done, kAfterLower, weight);
  // 197 bytes have weights by now, so the other 59 take 197 to 255 and just fit in a byte.
  for (int c = 128; c < 256; ++c) {
    if (!done[c]) t[c].weight = static_cast<uint8_t>(weight++);
  }
}

constexpr Table build() {
  Table t{};
  setCases(t);
  setWeights(t);
  return t;
}

constexpr Table kTable = build();

constexpr bool weightsAreDistinct() {
  std::array<bool, 256> seen{};
  for (const QNTcharInfo& e : kTable) {
    if (seen[e.weight]) return false;
    seen[e.weight] = true;
  }
  return true;
}

static_assert(kUpperOrder.size() == 60 && kLowerOrder.size() == 61);
static_assert(weightsAreDistinct());
static_assert(kTable['z'].weight == 190 && kTable[0x9E].weight == 191);

}  // namespace

const QNTcharInfo& charInfo(int c) { return kTable[static_cast<unsigned char>(c)]; }

const QNTcharInfo* charTable() { return kTable.data(); }

int QNFtoUpper(int c) { return kTable[static_cast<unsigned char>(c)].upper; }
