/*
 * Reads the file block by block into one buffer, trims each block to the last place where a chunk
 * may end and seeks back over the rest, which the next read delivers again. A file that did not
 * open shows up in next, not in the constructor.
 */
#include "QNFTlib/xml/QNTxmlFileSrc.h"

#include <algorithm>

#include "QNFTlib/xml/QNTxmlErrors.h"
#include "platform/board/Board.h"

QNTxmlFileSrc::QNTxmlFileSrc(const char* path, int chunkSize)
    : chunkSize_(std::max(chunkSize, kMinChunk)) {
  if (path == nullptr) return;
  file_ = std::fopen(platform::unitPath(path).c_str(), "rbe");
  // The extra byte holds the NUL that next writes after a chunk of full size.
  if (file_ != nullptr) buffer_.reset(new char[static_cast<size_t>(chunkSize_) + 1]);
}

QNTxmlChunk QNTxmlFileSrc::next() {
  if (file_ == nullptr) return {nullptr, kXmlSrcNotOpen};
  char* buffer = buffer_.get();
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(chunkSize_), file_);
  if (got == 0) return {nullptr, std::ferror(file_) != 0 ? kXmlSrcReadFailed : 0};
  size_t length = got;
  while (length > 0 && !endsChunk(buffer[length - 1])) --length;
  if (length == 0) return {nullptr, kXmlSrcNoBreak};
  // With 1000 bytes read and the last white space or ">" at index 899, length is 900 and the file
  // goes back by 100.
  const auto cut = static_cast<off_t>(got - length);
  if (cut > 0 && fseeko(file_, -cut, SEEK_CUR) != 0) return {nullptr, kXmlSrcReadFailed};
  buffer[length] = 0;
  return {buffer, static_cast<int32_t>(length)};
}

void QNTxmlFileSrc::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}
