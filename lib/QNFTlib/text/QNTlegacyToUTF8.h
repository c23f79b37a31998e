// Moves a legacy German text to UTF-8 and counts what it met: plain ASCII and UTF-8
// stay as they are, a text whose bytes of 128 or more are all DOS or ANSI forms of
// the German (and some French) letters or the euro sign is converted, anything else
// is left alone as not convertible. Not a general code-page converter: see the
// character-set converters.
#pragma once

#include <memory>

class QNTlegacyToUTF8 {
 public:
  // 1 converted (the UTF-8 text is in result()), 0 plain ASCII, -1 already UTF-8,
  // -2 not convertible, -3 null.
  int process(const char* text);
  // Converts by the upgrade table into result(); false for null or for a byte of 128
  // or more outside the table (result() then holds what came before it).
  bool upgrade(const char* text);

  const char* result() const { return buffer_.get(); }
  int converted() const { return converted_; }
  int asciiOnly() const { return asciiOnly_; }
  int alreadyUtf8() const { return alreadyUtf8_; }
  int failed() const { return failed_; }

 private:
  // Makes room for n more bytes behind used ones, and for the NUL after them.
  void reserve(size_t used, size_t n);

  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  int converted_ = 0;
  int asciiOnly_ = 0;
  int alreadyUtf8_ = 0;
  int failed_ = 0;
};
