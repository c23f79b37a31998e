// The contract of a byte source: single bytes (waiting, polling or with a time-out),
// blocks and text lines. Files, consoles and other sources derive from it. Not for
// positioned access (QNTinStream adds that) and not a parser.
#pragma once

#include <cstdint>

class QNTin {
 public:
  virtual ~QNTin() = default;

  virtual void lock() {}
  virtual void unlock() {}
  virtual int reserved1() { return 0; }
  virtual int64_t reserved2() { return 0; }
  // The next byte 0..255, or a negative code.
  virtual int getc() = 0;
  // The next byte if one is ready, else a negative code.
  virtual int getcNoWait() = 0;
  // The next byte without consuming it; -6840 where the source cannot do that.
  [[nodiscard]] virtual int peek();
  virtual int getcTimeout(uint64_t microseconds) = 0;
  // Up to n bytes through getc: the count (short at the end of input) or a negative code.
  [[nodiscard]] virtual int read(void* buf, int n);
  virtual bool eof() = 0;
  // One line (LF or NUL ends it, not stored) of at most size - 1 bytes, NUL-terminated:
  // the count, or the negative code that ended it (the text read so far stays in buf).
  [[nodiscard]] virtual int gets(char* buf, int size);
  // Discards pending input.
  virtual int skipInput() { return 0; }
};
