#include "QNFTlib/http/QNThttpPostBase.h"

#include <cstring>

#include "QNFTlib/http/QNThttpRequest.h"

QNThttpPostBase::QNThttpPostBase(const QNThttpRequest& request)
    : requestLength_(request.contentLength()) {
  const char* boundary = request.boundary();
  body_.setPattern(boundary);
  if (boundary != nullptr) {
    boundaryLength_ = static_cast<int>(std::strlen(boundary));
  } else {
    expectedLength_ = requestLength_;
  }
}

int QNThttpPostBase::write(const char*, int) { return 0; }

bool QNThttpPostBase::takeHeader(QNThttpPartHeader& reader) {
  if (header_.length() > 0) return false;
  reader.handOver(header_);
  return true;
}

// A body without boundary is exactly Content-Length bytes, so it goes straight from the
// received block to write() without a copy; an empty body ends at once.
int QNThttpPostBase::receiveCounted(QNThttpBlock& block, bool& complete) {
  int64_t n = block.data != nullptr ? block.length : 0;
  if (expectedLength_ <= received_ + n) {
    n = expectedLength_ - received_;
    complete = true;
  }
  if (n <= 0) return 0;
  const int result = write(block.data, static_cast<int>(n));
  if (result < 0) return result;
  block.advance(static_cast<int>(n));
  received_ += n;
  return 0;
}

// Bytes that may still be the start of the boundary stay in the body buffer, so a
// boundary split across two blocks is found and none of its bytes are written.
int QNThttpPostBase::receiveBounded(QNThttpBlock& block, bool& complete) {
  const int found = body_.append(block);
  if (found < 0) return found;
  complete = found != QNThttpSearchBuf::kNeedMore;
  const int n = body_.available();
  if (n <= 0) return 0;
  const int result = write(body_.text(), n);
  if (result < 0) return result;
  body_.consume();
  received_ += n;
  return 0;
}

void QNThttpPostBase::setTrailer(std::string trailer, int64_t dataLength, int mismatchCode) {
  body_.setPattern(nullptr);
  trailer_ = std::move(trailer);
  trailerMatched_ = 0;
  expectedLength_ = dataLength;
  boundaryLength_ = static_cast<int>(trailer_.size());
  mismatchCode_ = mismatchCode;
}

// The data go out counted; the bytes behind them are only compared, so the delimiter
// may arrive split anywhere.
int QNThttpPostBase::receiveTrailer(QNThttpBlock& block, bool& complete) {
  if (received_ < expectedLength_) {
    bool dataComplete = false;
    const int result = receiveCounted(block, dataComplete);
    if (result < 0 || !dataComplete) return result;
  }
  while (block.length > 0 && trailerMatched_ < trailer_.size()) {
    if (*block.data != trailer_[trailerMatched_]) {
      done_ = 1;
      (void)write(nullptr, 0);
      return mismatchCode_;
    }
    block.advance(1);
    ++trailerMatched_;
  }
  complete = trailerMatched_ == trailer_.size();
  return 0;
}

int QNThttpPostBase::receive(QNThttpBlock& block) {
  if (done_ != 0) return 1;
  bool complete = false;
  const int result = !trailer_.empty()    ? receiveTrailer(block, complete)
                     : body_.hasPattern() ? receiveBounded(block, complete)
                                          : receiveCounted(block, complete);
  if (result < 0) return result;
  if (!complete) return 0;
  done_ = 1;
  const int end = write(nullptr, 0);
  return end < 0 ? end : 1;
}
