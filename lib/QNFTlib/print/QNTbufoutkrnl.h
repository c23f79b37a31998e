// An output device on a fixed buffer that it borrows: keeps the text NUL-terminated and
// cut at capacity - 1 bytes, or, when passing on is set, hands each full buffer to a
// downstream device as one puts and starts again. Not growable: for that use
// QNToutStreamMem.
#pragma once

#include "QNFTlib/print/QNTout.h"
#include "QNFTlib/print/QNTtextarray.h"

class QNTbufoutkrnl : public QNTout, public QNTtextarray {
 public:
  // The buffer is used when buf is not null and size >= 3 (buf[0] becomes NUL).
  QNTbufoutkrnl(char* buf, int size, QNTout* downstream, bool autoFlush);
  // Without buffer: every byte is dropped.
  QNTbufoutkrnl(QNTout* downstream, bool autoFlush);
  ~QNTbufoutkrnl() override { leaveFanOuts(); }
  QNTbufoutkrnl(const QNTbufoutkrnl&) = delete;
  QNTbufoutkrnl& operator=(const QNTbufoutkrnl&) = delete;

  // Same test as the constructor; an unusable buffer leaves none.
  void setBuffer(char* buf, int size);
  // Write position pos when 0 <= pos < capacity, else the start; the text is not
  // re-terminated.
  void seek(int pos) { windowNext_ = (pos >= 0 && pos < capacity_) ? start_ + pos : start_; }
  int length() const { return static_cast<int>(windowNext_ - start_); }

  int putc(int c) override;
  // Byte for byte as putc would take them, copied in blocks.
  [[nodiscard]] int write(const void* data, int n) override;
  [[nodiscard]] int puts(const char* text) override;
  // Without passing on: empties the buffer. With it: passes the held text on (and with
  // sync flushes the downstream device), or flushes downstream when nothing is held.
  int flush(bool sync) override;
  bool isFull() override;
  // Sends text to dst when there is a downstream device; empties the buffer; the start.
  virtual char* emit(QNTout* dst, const char* text, int len);
  const char* text() const override { return start_; }

 private:
  // Makes room for one byte: false when the byte must be dropped.
  bool roomForOne();

  char* start_ = nullptr;
  int capacity_ = 0;
  QNTout* downstream_;
  bool autoFlush_;
};
