/*
 * Collects the header of one multipart part and records where its two known values start. append
 * feeds the search buffer until it reports a complete header, parseLines then cuts the lines in
 * place, and handOver passes the result on and readies this reader for the next part.
 */
#include "QNFTlib/http/QNThttpPartHeader.h"

#include <cstring>

#include "QNFTlib/http/QNThttpErrors.h"

namespace {
constexpr char kContentType[] = "Content-Type: ";
constexpr char kDisposition[] = "Content-Disposition: ";
}  // namespace

QNThttpPartHeader::QNThttpPartHeader() {
  buffer_.setPattern("\r\n\r\n");
  buffer_.setEndMarkerTest(true);
}

int QNThttpPartHeader::append(QNThttpBlock& block) {
  if (state_ > kCollecting) return state_;
  const int result = buffer_.append(block);
  if (result < 0) return result;
  state_ = result;
  if (buffer_.length() > maxLength_) return QNNhttpError::kHeaderTooLong;
  if (state_ == kComplete) parseLines();
  return state_;
}

void QNThttpPartHeader::parseLines() {
  char* text = buffer_.text();
  char* line = text;
  while (char* lf = std::strchr(line, '\n')) {
    // Ends the value as a C string. The search goes on behind the line feed, so this NUL does not
    // stop it.
    if (lf > line && lf[-1] == '\r') lf[-1] = '\0';
    if (std::strncmp(line, kContentType, sizeof kContentType - 1) == 0)
      contentTypeOffset_ =
          static_cast<int>(line - text) + static_cast<int>(sizeof kContentType - 1);
    else if (std::strncmp(line, kDisposition, sizeof kDisposition - 1) == 0)
      dispositionOffset_ =
          static_cast<int>(line - text) + static_cast<int>(sizeof kDisposition - 1);
    line = lf + 1;
  }
}

void QNThttpPartHeader::reset() {
  buffer_.reset();
  state_ = kCollecting;
  contentTypeOffset_ = dispositionOffset_ = -1;
}

// Marks dest as complete without checking this reader's state, so call it once the header is
// complete.
void QNThttpPartHeader::handOver(QNThttpPartHeader& dest) {
  buffer_.moveTo(dest.buffer_);
  dest.state_ = kComplete;
  dest.contentTypeOffset_ = contentTypeOffset_;
  dest.dispositionOffset_ = dispositionOffset_;
  reset();
}
