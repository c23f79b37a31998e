#include "QNFTlib/http/QNThttpRfile.h"

#include "platform/board/Board.h"

QNThttpRfile::QNThttpRfile(const char* path, const char* attachmentName) {
  if (path == nullptr || *path == '\0') return;
  file_ = std::fopen(platform::unitPath(path).c_str(), "rbe");
  if (file_ == nullptr) return;
  path_ = path;
  if (setFileHeader(path, attachmentName) < 0 || !hasHeader()) {
    std::fclose(file_);
    file_ = nullptr;
    return;
  }
  buffer_.reset(new uint8_t[kBufferSize]);
}

QNThttpRfile::~QNThttpRfile() {
  if (file_ != nullptr) std::fclose(file_);
  if (removeAfterSend_ && !path_.empty()) std::remove(platform::unitPath(path_).c_str());
}

const uint8_t* QNThttpRfile::bodyNext(int32_t& count) {
  count = 0;
  if (file_ == nullptr) return nullptr;
  if (bufferLeft_ <= 0) {
    const size_t n = std::fread(buffer_.get(), 1, kBufferSize, file_);
    if (n == 0) return nullptr;
    bufferLeft_ = static_cast<int32_t>(n);
    bufferNext_ = buffer_.get();
  }
  count = bufferLeft_;
  return bufferNext_;
}

void QNThttpRfile::bodyConsume(int32_t n) {
  if (n > bufferLeft_) n = bufferLeft_;
  bufferLeft_ -= n;
  bufferNext_ += n;
}
