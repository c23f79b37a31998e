/*
 * Classifies a text without converting it, by walking its UTF-8 sequences and folding a verdict
 * over them. The level and the fit checks each hand a visitor to the same walker. The charset
 * guess starts from the fit and counts umlaut bytes when that does not settle the answer.
 */
#include "QNFTlib/text/QNTencodingChecks.h"

#include <algorithm>

#include "QNFTlib/text/QNTcodeTables.h"
#include "QNFTlib/text/QNTtextErrors.h"
#include "QNFTlib/text/QNTutf8.h"

namespace {

constexpr int kFitsAnsi = 2;
constexpr int kFitsDos = 4;
constexpr int kFitsBoth = 1 | kFitsAnsi | kFitsDos;

// Ä Ö Ü ä ö ü ß in code page 437, and Ä Ö Ü ä ö ü ß € in Windows-1252.
constexpr unsigned char kDosUmlauts[] = {142, 153, 154, 132, 148, 129, 225};
constexpr unsigned char kAnsiUmlauts[] = {196, 214, 220, 228, 246, 252, 223, 128};

int levelOf(const QNTutf8Sequence& seq, unsigned char lead) {
  // The lead byte alone decides: C3 BF is U+00FF, the last of level 1, and C4 80 is U+0100.
  if (seq.length == 2) return lead <= 0xC3 ? 1 : 2;
  return seq.length;
}

bool hasAnsiForm(uint32_t cp) {
  if (cp < 128 || (cp >= 160 && cp <= 255)) return true;
  return QNNcodeTables::ansiTableByteOf(cp) >= 0;
}

template <size_t N>
bool contains(const unsigned char (&set)[N], unsigned char c) {
  return std::find(set, set + N, c) != set + N;
}

// Calls visit(sequence, lead byte) for every UTF-8 sequence of text; 0, or the
// decoder's code for the first sequence that fails.
template <typename Visit>
int forEachSequence(const char* text, Visit visit) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    if (*p < 128) {
      ++p;
      continue;
    }
    const QNTutf8Sequence seq = QNFdecodeUtf8(p);
    if (seq.status != 0) return seq.status;
    visit(seq, *p);
    p += seq.length;
  }
  return 0;
}

}  // namespace

bool QNFhasHighBytes(const char* text) {
  if (text == nullptr) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p >= 128) return true;
  }
  return false;
}

int QNFutf8Level(const char* text) {
  if (text == nullptr) return -3;
  int level = 0;
  const int status = forEachSequence(text, [&](const QNTutf8Sequence& seq, unsigned char lead) {
    level = std::max(level, levelOf(seq, lead));
  });
  return status == 0 ? level : -1;
}

int QNFutf8Fit(const char* text) {
  if (text == nullptr) return kCharsetNullText;
  int fit = 0;
  const int status = forEachSequence(text, [&](const QNTutf8Sequence& seq, unsigned char) {
    // The first sequence sets all three bits and later ones clear 2 or 4 at most. Bit 1 stays, so
    // 0 still means that no sequence was seen, and a cleared bit is not set again.
    if (fit == 0) fit = kFitsBoth;
    if (QNNcodeTables::dosByteOf(seq.codePoint) < 0) fit &= ~kFitsDos;
    if (!hasAnsiForm(seq.codePoint)) fit &= ~kFitsAnsi;
  });
  return status == 0 ? fit : status;
}

int QNFguessCharset(const char* text) {
  const int fit = QNFutf8Fit(text);
  if (fit == 0 || fit == kCharsetNullText) return 0;
  // Valid UTF-8 with a fit of 1, 3 or 5 goes on to the byte count, just like text that failed to
  // decode.
  if (fit == kFitsBoth) return 1;
  int dos = 0;
  int ansi = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    dos += contains(kDosUmlauts, *p);
    ansi += contains(kAnsiUmlauts, *p);
  }
  // A tie, including no umlaut byte at all, is taken as ANSI.
  return ansi >= dos ? 2 : 3;
}
