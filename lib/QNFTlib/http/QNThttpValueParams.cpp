/*
 * Splits a header value in place inside a private copy: parse cuts the copy into zero-terminated
 * names and values, and the accessors hand out pointers into it, which are valid only until the
 * next parse.
 */
#include "QNFTlib/http/QNThttpValueParams.h"

#include <cstring>

namespace {

// The blank of "; " behind a separator; any other character starts the next field.
char* skipBlank(char* p) { return (*p == ' ' || *p == '\t') ? p + 1 : p; }

// Cuts the value that starts at p and returns where the next field begins.
char* cutValue(char* p, const char*& value) {
  if (*p == '"') {
    value = ++p;
    char* close = std::strchr(p, '"');
    if (close == nullptr) return p + std::strlen(p);
    *close++ = '\0';
    if (*close == ';') ++close;
    return skipBlank(close);
  }
  value = p;
  char* end = std::strchr(p, ';');
  if (end == nullptr) return p + std::strlen(p);
  *end++ = '\0';
  return skipBlank(end);
}

}  // namespace

void QNThttpValueParams::parse(const char* text) {
  copy_.reset();
  // The loop below fills at most slots 0 to 3, so the null name in slot 4 stays and ends the scan
  // in param.
  for (int i = 0; i <= kMaxFields; ++i) names_[i] = values_[i] = nullptr;
  if (text == nullptr || *text == '\0') return;
  const size_t n = std::strlen(text);
  copy_.reset(new char[n + 1]);
  std::memcpy(copy_.get(), text, n + 1);
  char* p = copy_.get();
  for (int i = 0; i < kMaxFields && *p != '\0'; ++i) {
    names_[i] = p;
    p += std::strcspn(p, ";=");
    if (*p == ';') {
      *p++ = '\0';
      p = skipBlank(p);
    } else if (*p == '=') {
      *p++ = '\0';
      // For form-data; name="a" the second field gets the name name and the value a, without
      // quotes.
      p = cutValue(p, values_[i]);
    }
  }
}

const char* QNThttpValueParams::param(const char* name) const {
  if (name == nullptr || *name == '\0') return nullptr;
  for (int i = 0; i <= kMaxFields && names_[i] != nullptr; ++i) {
    if (std::strcmp(names_[i], name) == 0) return values_[i] != nullptr ? values_[i] : "";
  }
  return nullptr;
}
