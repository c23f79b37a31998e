// A growable receive buffer that collects bytes until a byte pattern (a header's blank
// line, a multipart boundary) has arrived, keeping back the bytes that may still be the
// start of the pattern. Not a general string: it only grows at the end and drops bytes
// from the front.
#pragma once

#include <cstdint>
#include <memory>

// A block of received bytes that a consumer advances past what it took.
struct QNThttpBlock {
  const char* data;
  int length;

  void advance(int n) {
    data += n;
    length -= n;
  }
};

class QNThttpSearchBuf {
 public:
  static constexpr int kInitialCapacity = 2000;
  static constexpr int kNeedMore = 0;
  static constexpr int kFound = 1;
  static constexpr int kEndMarker = 2;

  QNThttpSearchBuf();
  QNThttpSearchBuf(const QNThttpSearchBuf&) = delete;
  QNThttpSearchBuf& operator=(const QNThttpSearchBuf&) = delete;

  // Empties the buffer; a null pattern makes every byte data.
  void setPattern(const char* pattern);
  // "--\r\n" as the first four bytes ends the stretch at once (kEndMarker). Only the
  // reader of a multipart part header looks for it: there it can only be the end of
  // the body, while part content may begin with those bytes.
  void setEndMarkerTest(bool on) { endMarkerTest_ = on; }
  void reset();

  // kNeedMore, kFound, kEndMarker, or kBufferFull with nothing taken.
  [[nodiscard]] int append(QNThttpBlock& block);
  // Bytes at the front that cannot be part of the pattern.
  int available() const;
  void consume();
  // dest takes the text and every field; this buffer starts afresh with its pattern.
  void moveTo(QNThttpSearchBuf& dest);

  char* text() { return text_.get(); }
  const char* text() const { return text_.get(); }
  int length() const { return length_; }
  int found() const { return found_; }
  bool hasPattern() const { return pattern_ != nullptr; }

 private:
  bool grow(int needed);
  int search(int from) const;

  std::unique_ptr<char[]> text_;
  int capacity_ = kInitialCapacity;
  int length_ = 0;
  const char* pattern_ = nullptr;
  int patternLength_ = 0;
  int found_ = -1;
  bool endMarkerTest_ = false;
};
