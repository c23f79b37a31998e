/*
 * Streams a regular file as the body of an HTTP response, either in buffered blocks or as ranges
 * of the open descriptor. A constructor opens or adopts the descriptor and builds the header; a
 * file it refuses leaves no header and a closed descriptor. Both ways of sending share sent_,
 * which bodyConsume() advances, so they can be mixed without losing or repeating bytes.
 */
#include "QNFTlib/http/QNThttpRfile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/board/Board.h"

QNThttpRfile::QNThttpRfile(const char* path, const char* attachmentName,
                           const QNThttpLimits& build) {
  if (path == nullptr || *path == '\0') return;
  fd_ = ::open(platform::unitPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  path_ = path;
  const int64_t size = setFileHeader(path, attachmentName);
  // A limit of 0 means no limit, and a file exactly at the limit is refused: with 1000, a file of
  // 999 bytes goes out and one of 1000 does not.
  if (size < 0 || !hasHeader() || (build.maxFileBytes > 0 && size >= build.maxFileBytes)) {
    setHeaderText(std::string());
    closeFile();
    return;
  }
  const int mime = typeOfPath(path, build);
  if (mime != mimeIndexOfFile(path)) setHeader(kStatusOk, mime, size, attachmentName);
}

int QNThttpRfile::typeOfPath(const char* path, const QNThttpLimits& build) {
  const int mime = mimeIndexOfFile(path);
  // The range test keeps the shift within 0 to 31. With bit 1 clear in fileTypes, an HTML file
  // (index 1) goes out as index 8.
  if (mime < 0 || mime >= 32 || ((build.fileTypes >> mime) & 1u) == 0) return kMimeOctetStream;
  return mime;
}

QNThttpRfile::QNThttpRfile(int fd, const char* typeName, const char* attachmentName) : fd_(fd) {
  if (fd_ < 0) return;
  setOpenFileHeader(typeName, attachmentName);
  if (!hasHeader()) closeFile();
}

void QNThttpRfile::setOpenFileHeader(const char* typeName, const char* attachmentName) {
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
  const int mime = mimeIndexOfFile(typeName);
  setHeader(kStatusOk, mime == kMimeUnknown ? kMimeOctetStream : mime, info.st_size,
            attachmentName);
}

QNThttpRfile::~QNThttpRfile() {
  closeFile();
  // path_ stays empty for an adopted descriptor or a failed open, so nothing is deleted then.
  if (removeAfterSend_ && !path_.empty()) std::remove(platform::unitPath(path_).c_str());
}

void QNThttpRfile::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

const uint8_t* QNThttpRfile::bodyNext(int32_t& count) {
  count = 0;
  if (fd_ < 0 || ended_) return nullptr;
  if (bufferLeft_ <= 0) {
    if (!buffer_) buffer_.reset(new uint8_t[kBufferSize]);
    ssize_t n = 0;
    // A file of 70000 bytes is read at 0, 32768 and 65536, the last time 4464 bytes.
    do {
      n = ::pread(fd_, buffer_.get(), kBufferSize, static_cast<off_t>(sent_));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return nullptr;
    bufferLeft_ = static_cast<int32_t>(n);
    bufferNext_ = buffer_.get();
  }
  count = bufferLeft_;
  return bufferNext_;
}

int QNThttpRfile::bodyFileRange(int64_t& offset, int32_t& count) {
  offset = sent_;
  count = 0;
  // Bytes already read for data() go out from the buffer first.
  if (fd_ < 0 || ended_ || bufferLeft_ > 0) return -1;
  count = kDirectChunk;
  return fd_;
}

// A negative n (the send failed or the file ended early) ends the body.
void QNThttpRfile::bodyConsume(int32_t n) {
  if (n < 0) {
    ended_ = true;
    return;
  }
  if (bufferLeft_ > 0) {
    if (n > bufferLeft_) n = bufferLeft_;
    bufferLeft_ -= n;
    bufferNext_ += n;
  }
  sent_ += n;
}
