// Encoder of bytes into base64 text (RFC 4648 alphabet, "=" padding) in a buffer the
// encoder owns and reuses, optionally broken into lines of a fixed number of
// four-character groups, each line followed by a line-break text of the caller's
// choice. For configuration exports and credentials; not a decoder (QNTbase64Dec)
// and not a streaming encoder: one call encodes one whole block.
#pragma once

#include <cstdint>

class QNTbase64Enc {
 public:
  QNTbase64Enc();
  QNTbase64Enc(const QNTbase64Enc&) = delete;
  QNTbase64Enc& operator=(const QNTbase64Enc&) = delete;
  ~QNTbase64Enc() { delete[] buffer_; }

  // The standard alphabet again; a text of exactly two characters then replaces the
  // last two code characters ("+" and "/"), as for the URL-safe form "-_".
  void setLastChars(const char* last);

  // The NUL-terminated text of n bytes, valid until the next encoding or the
  // encoder's end. n below 1 or null data give the empty text without touching the
  // buffer. Null when the text would not fit in a buffer (about 1.5 GiB of input) or
  // no memory could be had for it.
  const char* encode(const void* data, int32_t n);
  const char* encodeText(const char* text);

  int32_t capacity() const { return capacity_; }

  // Line breaking, set directly: with a non-empty lineBreak and groupsPerLine above 0,
  // lineBreak follows every groupsPerLine-th full group, even the last one; the short
  // group that ends an input of other than a multiple of 3 bytes is never followed by
  // it. The text is the caller's and must outlive the encodings.
  const char* lineBreak = nullptr;
  int32_t groupsPerLine = 0;

 private:
  char* buffer_ = nullptr;
  int32_t capacity_ = 0;
  char alphabet_[65];
};
