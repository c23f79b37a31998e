/*
 * Cuts attribute text into pairs by writing NULs over the separators, so that a pair is two
 * pointers into one buffer and needs no storage of its own. parseCopy makes a private copy and
 * runs the same splitting on it. The pointers hold only as long as that buffer does, and each new
 * parse replaces the pairs.
 */
#include "QNFTlib/xml/QNTxmlAttrs.h"

#include <cstring>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int QNTxmlAttrs::parseInPlace(char* text) {
  text_ = text;
  length_ = 0;
  count_ = 0;
  if (text != nullptr) {
    length_ = static_cast<int32_t>(std::strlen(text));
    char* p = text;
    while (count_ < kMaxPairs - 1) {
      while (isSpace(*p)) ++p;
      // The name runs up to the "=", so a blank before it stays: a ="1" gives the name "a ".
      char* equals = std::strchr(p, '=');
      if (equals == nullptr) break;
      *equals = 0;
      // At worst this is the NUL of the text, which is no quote and ends the splitting.
      const char quote = equals[1];
      if (quote != '"' && quote != '\'') break;
      char* value = equals + 2;
      char* closing = std::strchr(value, quote);
      if (closing == nullptr) break;
      *closing = 0;
      pairs_[count_++] = {p, value};
      p = closing + 1;
    }
  }
  pairs_[count_] = {"", ""};
  return count_;
}

int QNTxmlAttrs::parseCopy(const char* text) {
  if (text == nullptr) {
    copy_.reset();
    return parseInPlace(nullptr);
  }
  const size_t n = std::strlen(text);
  // The new copy replaces the old one only after the text was read: it may lie inside.
  std::unique_ptr<char[]> copy(new char[n + 1]);
  std::memcpy(copy.get(), text, n + 1);
  copy_ = std::move(copy);
  return parseInPlace(copy_.get());
}

const char* QNTxmlAttrs::name(int i) const { return i >= 0 && i < count_ ? pairs_[i].name : ""; }

const char* QNTxmlAttrs::value(int i) const { return i >= 0 && i < count_ ? pairs_[i].value : ""; }
