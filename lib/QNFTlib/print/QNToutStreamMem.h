// A growable in-memory output stream: collects text in one heap buffer that doubles as it
// fills, with a movable write position and a NUL-terminated view of the text up to it.
// Every stream of this kind grows. Not a fixed buffer: for a caller's array use
// QNTbufoutkrnl.
#pragma once

#include "QNFTlib/print/QNToutStream.h"

class QNToutStreamMem : public QNToutStream {
 public:
  // A buffer of initialSize bytes at once when initialSize > 9, else on the first write.
  explicit QNToutStreamMem(int initialSize = 0);
  ~QNToutStreamMem() override;
  QNToutStreamMem(const QNToutStreamMem&) = delete;
  QNToutStreamMem& operator=(const QNToutStreamMem&) = delete;

  int putc(int c) override;
  // 0; kOutBadArgument for null data or n < 0; kOutStreamFull when the stream would
  // outgrow the int range of its positions.
  [[nodiscard]] int write(const void* data, int n) override;
  [[nodiscard]] int puts(const char* text) override;
  int flush(bool) override { return 0; }
  bool isFull() override { return false; }

  int tell() override { return position_; }
  // -1 for a position outside 0..size().
  int seek(int pos) override;
  int size() override { return length_; }
  // Bytes allocated.
  int capacity() const { return capacity_; }

  // Makes room for n more bytes at the position; n, or the room left when it cannot grow.
  int reserve(int n);
  // Empties the stream; with freeBuffer also releases its memory.
  void reset(bool freeBuffer);
  // The text up to the write position (not up to size()). Bytes written beyond the
  // position stay part of the stream.
  const char* c_str() const;

 protected:
  // Null when the n bytes do not fit in the buffer as it is: a claim never grows it, so
  // the growth steps stay those of the writes.
  char* claimOutsideWindow(int n) override;

 private:
  bool growTo(long long newCapacity);
  void restoreHiddenByte() const;

  char* buffer_ = nullptr;
  int position_ = 0;
  int capacity_ = 0;
  int length_ = 0;
  // The byte that c_str's terminating NUL covers while the position lies inside the
  // text; put back before anything else touches the buffer.
  mutable int hiddenAt_ = -1;
  mutable char hiddenByte_ = 0;
};
