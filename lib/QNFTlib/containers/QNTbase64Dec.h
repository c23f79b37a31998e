// Decoder of base64 text (the standard and the URL-safe alphabets alike, '.' also
// standing for 62) into bytes, for credentials and configuration sections. Decodes in
// place as well (out == in): each group is read before its bytes are written. Not an
// encoder, and not a validator of canonical form: a short rest after the last full
// group is ignored.
#pragma once

#include <cstdint>

class QNTbase64Dec {
 public:
  // With allowLineBreaks, CR and LF in the input are skipped instead of being errors.
  explicit QNTbase64Dec(bool allowLineBreaks) : allowLineBreaks_(allowLineBreaks) {}
  QNTbase64Dec(const QNTbase64Dec&) = delete;
  QNTbase64Dec& operator=(const QNTbase64Dec&) = delete;
  ~QNTbase64Dec() { delete[] buffer_; }

  // Decodes n characters into out, which must hold 3 bytes per 4 characters and a
  // NUL, written after the bytes (also after an error). Returns the byte count, three
  // per group less one per '=', or kBase64NullArgument / kBase64BadInput.
  [[nodiscard]] int decode(const char* in, int n, uint8_t* out) const;
  // The same into the decoder's own buffer, kept and grown as needed.
  int decodeToBuffer(const char* in, int n);
  int decodeTextToBuffer(const char* text);
  int decodeText(const char* text, uint8_t* out) const;

  const uint8_t* buffer() const { return buffer_; }
  int size() const { return size_; }

 private:
  uint8_t* buffer_ = nullptr;
  int32_t size_ = 0;
  bool allowLineBreaks_;
};
