// The reader of one multipart part's header: collects the lines up to the blank line
// and finds the part's Content-Type and Content-Disposition values. Not for the
// request's own header (QNThttpRequest parses that).
#pragma once

#include "QNFTlib/http/QNThttpSearchBuf.h"

class QNThttpPartHeader {
 public:
  static constexpr int kCollecting = 0;
  static constexpr int kComplete = 1;
  static constexpr int kEndMarker = 2;
  // A part header is no longer than a request's header may be (the web build's).
  static constexpr int kMaxLength = 5000;

  QNThttpPartHeader();

  // The state (kCollecting, kComplete, kEndMarker), or a negative error.
  [[nodiscard]] int append(QNThttpBlock& block);
  // dest takes the collected header; this reader starts afresh.
  void handOver(QNThttpPartHeader& dest);
  // A body without parts has no header to wait for.
  void markComplete() { state_ = kComplete; }
  void reset();
  void setMaxLength(int bytes) { maxLength_ = bytes; }

  int state() const { return state_; }
  int length() const { return buffer_.length(); }
  const char* text() const { return buffer_.text(); }
  // The values behind "Content-Type: " and "Content-Disposition: ", null when absent.
  const char* contentType() const { return at(contentTypeOffset_); }
  const char* disposition() const { return at(dispositionOffset_); }

 private:
  void parseLines();
  const char* at(int offset) const { return offset >= 0 ? buffer_.text() + offset : nullptr; }

  QNThttpSearchBuf buffer_;
  int state_ = kCollecting;
  int contentTypeOffset_ = -1;
  int dispositionOffset_ = -1;
  int maxLength_ = kMaxLength;
};
