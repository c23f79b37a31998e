// An upload target: receives the content of one part of a POST body (or the whole body
// of a request that is not multipart) and hands it on through write(). This base
// throws the content away; QNThttpPostMem and QNThttpPostFile keep it. Not a parser of
// the request: QNThttpRequest feeds it.
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/http/QNThttpPartHeader.h"
#include "QNFTlib/http/QNThttpSearchBuf.h"

class QNThttpRequest;

class QNThttpPostBase {
 public:
  explicit QNThttpPostBase(const QNThttpRequest& request);
  QNThttpPostBase(const QNThttpPostBase&) = delete;
  QNThttpPostBase& operator=(const QNThttpPostBase&) = delete;
  virtual ~QNThttpPostBase() = default;

  // The next block of content; a null pointer with length 0 ends the part. 0 or a
  // negative error.
  virtual int write(const char* data, int length);

  // 1 when the part's content has ended, 0 when more is expected, or a write error.
  int receive(QNThttpBlock& block);
  // The part is dataLength bytes followed by exactly trailer (the closing delimiter);
  // a byte behind the data that differs from it fails the part with mismatchCode.
  // Replaces the boundary search and the content length.
  void setTrailer(std::string trailer, int64_t dataLength, int mismatchCode);
  // False when this target holds a header already.
  bool takeHeader(QNThttpPartHeader& reader);
  int64_t partSize() const { return header_.length() + received_ + boundaryLength_; }

  const QNThttpPartHeader& header() const { return header_; }
  bool isDone() const { return done_ != 0; }
  int64_t received() const { return received_; }

 private:
  int receiveCounted(QNThttpBlock& block, bool& complete);
  int receiveBounded(QNThttpBlock& block, bool& complete);
  int receiveTrailer(QNThttpBlock& block, bool& complete);

  QNThttpPartHeader header_;
  QNThttpSearchBuf body_;
  int done_ = 0;
  int64_t received_ = 0;
  int64_t requestLength_ = 0;
  int boundaryLength_ = 0;
  int64_t expectedLength_ = 0;
  std::string trailer_;
  size_t trailerMatched_ = 0;
  int mismatchCode_ = 0;
};
