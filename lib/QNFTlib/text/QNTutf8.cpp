/*
 * Translates between one code point and its UTF-8 bytes. Decoding takes the sequence length, the
 * smallest legal value and the first bits from the lead byte, then adds six bits for each
 * continuation byte. Writing picks the shortest form by the size of the code point.
 */
#include "QNFTlib/text/QNTutf8.h"

#include "QNFTlib/text/QNTtextErrors.h"

namespace {

// Continuation bytes and the smallest code point that needs this many of them.
struct LeadForm {
  int continuations;
  uint32_t minimum;
  uint32_t bits;
};

bool leadForm(unsigned char lead, LeadForm* form) {
  if ((lead & 0xE0) == 0xC0)
    *form = {1, 0x80, lead & 0x1Fu};
  else if ((lead & 0xF0) == 0xE0)
    *form = {2, 0x800, lead & 0x0Fu};
  else if ((lead & 0xF8) == 0xF0)
    *form = {3, 0x10000, lead & 0x07u};
  else
    return false;
  return true;
}

}  // namespace

QNTutf8Sequence QNFdecodeUtf8(const unsigned char* text) {
  LeadForm form;
  if (!leadForm(text[0], &form)) return {kCharsetBadLead, 0, 0};
  uint32_t value = form.bits;
  for (int i = 1; i <= form.continuations; ++i) {
    // A NUL is no continuation byte, so a sequence cut off by the end of the text stops here.
    if ((text[i] & 0xC0) != 0x80) return {kCharsetShortSequence, 0, 0};
    // E2 82 AC goes from 2 to 0x82 to 0x20AC.
    value = (value << 6) | (text[i] & 0x3Fu);
  }
  if (value < form.minimum || value > 0x10FFFF) return {kCharsetBadLead, 0, 0};
  return {0, value, form.continuations + 1};
}

int QNFputUtf8(char* out, uint32_t cp) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    // 0xE4 becomes C3 A4: 3 goes into the lead byte, 0x24 into the next.
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}
