// Reads lines of wide characters from a stream into a buffer that grows up to a
// limit the owner sets, so that one overlong line cannot take all memory. Not for
// byte text: see the file input sources.
#pragma once

#include <cstdio>
#include <cwchar>
#include <memory>

class QNTwideLineReader {
 public:
  // A null stream frees the buffer; otherwise reading starts on f (not owned) with a
  // buffer of 1000 wide characters unless one exists.
  void attach(FILE* f);
  // Reads the next line; the position of its end (where its LF was), or null at the
  // end of the stream or for a line longer than maxCapacity characters.
  wchar_t* readLine();
  // The next line without its LF, or null.
  const wchar_t* line();
  // The next line without its LF and one CR before it, or null.
  const wchar_t* lineNoCR();

  int capacity() const { return capacity_; }

  int maxCapacity = 0;  // the largest buffer, in wide characters; set by the owner

 private:
  void grow();

  FILE* stream_ = nullptr;
  std::unique_ptr<wchar_t[]> buffer_;
  int capacity_ = 0;
  bool removedLF_ = false;
};
