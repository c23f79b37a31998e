/*
 * Writes files through an owned stdio stream. The file is opened as a descriptor first and then
 * wrapped, because the existence conditions need flags of the system call. Data waits in the stdio
 * buffer, so a write that reported success can still fail at flush() or close(). Positions and
 * sizes are taken from the same stream, and copyFrom passes blocks from a source on to write().
 */
#include "QNFTlib/files/QNTfileout.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "QNFTlib/files/QNTfileErrors.h"
#include "QNFTlib/files/QNTin.h"
#include "platform/board/Board.h"

namespace {

constexpr int kCopyPiece = 10240;

bool exists(const std::string& real) {
  struct stat st;
  return stat(real.c_str(), &st) == 0;
}

// The open(2) flags for a QNTfileout flag set; the existence conditions become
// O_EXCL (must not exist) and a missing O_CREAT (must exist), so no other process can
// slip a file in between a test and the open.
int openFlags(int flags) {
  // Without kAppend an existing file is emptied on opening. With it, the system puts each write at
  // the end of the file, wherever the position was moved.
  int o = O_WRONLY | O_CLOEXEC | ((flags & QNTfileout::kAppend) ? O_APPEND : O_TRUNC);
  if (flags & QNTfileout::kMustNotExist) return o | O_CREAT | O_EXCL;
  if (flags & QNTfileout::kMustExist) return o;
  return o | O_CREAT;
}

}  // namespace

// The caller asks isOpen() whether it worked.
QNTfileout::QNTfileout(const char* path, int flags) { (void)open(path, flags); }

QNTfileout::~QNTfileout() {
  leaveFanOuts();
  close();
}

int QNTfileout::open(const char* path, int flags) {
  // Runs before the path is checked, so a refused path also leaves the object closed.
  close();
  if (path == nullptr || *path == '\0') return QNNfileError::kBadArgument;
  const std::string real = platform::unitPath(path);
  // Both conditions together can never be met, so nothing is opened; the test only picks which of
  // the two to report as broken.
  if ((flags & (kMustExist | kMustNotExist)) == (kMustExist | kMustNotExist)) {
    return exists(real) ? QNNfileError::kMustNotExist : QNNfileError::kMustExist;
  }
  const int fd = ::open(real.c_str(), openFlags(flags), 0666);
  if (fd < 0) {
    if (errno == EEXIST) return QNNfileError::kMustNotExist;
    // ENOENT also comes from a missing directory in the path. Without kMustExist that is the only
    // likely cause, and it is reported as kCannotOpen.
    if (errno == ENOENT && (flags & kMustExist)) return QNNfileError::kMustExist;
    return QNNfileError::kCannotOpen;
  }
  stream_ = fdopen(fd, (flags & kAppend) ? "ab" : "wb");
  // fdopen takes over the descriptor only when it succeeds; after a failure it would leak unless
  // closed here.
  if (stream_ == nullptr) {
    ::close(fd);
    return QNNfileError::kCannotOpen;
  }
  return 0;
}

int QNTfileout::close() {
  if (stream_ == nullptr) return 0;
  const int rc = std::fclose(stream_);
  stream_ = nullptr;
  return rc;
}

// Returns the number of bytes written, 1 or 0, so 0 means failure here, unlike in the other output
// calls.
int QNTfileout::putc(int c) {
  if (stream_ == nullptr) return 0;
  return std::fputc(c, stream_) == EOF ? 0 : 1;
}

int QNTfileout::write(const void* data, int n) {
  if (stream_ == nullptr) return QNNfileError::kNotOpen;
  if (n < 0 || data == nullptr) return QNNfileError::kBadArgument;
  if (n == 0) return 0;
  return std::fwrite(data, 1, static_cast<size_t>(n), stream_) == static_cast<size_t>(n)
             ? 0
             : QNNfileError::kOutWriteFailed;
}

int QNTfileout::puts(const char* text) {
  if (stream_ == nullptr || text == nullptr) return QNNfileError::kOutNotOpen;
  if (*text == '\0') return 0;
  return std::fputs(text, stream_) == EOF ? QNNfileError::kOutWriteFailed : 0;
}

// Hands the stdio buffer to the system and ignores the argument; it does not wait for the data to
// reach the medium.
int QNTfileout::flush(bool) {
  if (stream_ == nullptr) return QNNfileError::kOutNotOpen;
  return std::fflush(stream_);
}

int QNTfileout::tell() {
  if (stream_ == nullptr) return QNNfileError::kOutNotOpen;
  const off_t pos = ftello(stream_);
  // A position above INT_MAX does not fit the result, so a code is returned rather than a cut-off
  // number.
  return pos > INT_MAX ? QNNfileError::kOutWriteFailed : static_cast<int>(pos);
}

int QNTfileout::seek(int pos) {
  if (stream_ == nullptr) return QNNfileError::kOutNotOpen;
  return fseeko(stream_, pos, SEEK_SET) == 0 ? 0 : QNNfileError::kOutWriteFailed;
}

int64_t QNTfileout::size64() {
  if (stream_ == nullptr) return QNNfileError::kOutNotOpen;
  const off_t here = ftello(stream_);
  // Seeking writes out the buffered bytes first, so they count in the length.
  if (here < 0 || fseeko(stream_, 0, SEEK_END) != 0) return QNNfileError::kOutWriteFailed;
  const off_t end = ftello(stream_);
  // Writing goes on where it was: a size query must not make the next write
  // overwrite the start of the file.
  if (fseeko(stream_, here, SEEK_SET) != 0) return QNNfileError::kOutWriteFailed;
  return end;
}

int QNTfileout::size() {
  const int64_t n = size64();
  // Negative codes from size64() fit an int and pass through unchanged.
  return n > INT_MAX ? QNNfileError::kOutWriteFailed : static_cast<int>(n);
}

int64_t QNTfileout::copyFrom(QNTin& in, int64_t n) {
  if (stream_ == nullptr) return QNNfileError::kNotOpen;
  if (n == 0) return 0;
  std::vector<char> buffer(kCopyPiece);
  int64_t copied = 0;
  while (n < 0 || copied < n) {
    // With n = 25000 the requests are 10240, 10240 and 4520. A short read is no problem, since
    // copied grows by what really came.
    const int want =
        n < 0 ? kCopyPiece : static_cast<int>(std::min<int64_t>(n - copied, kCopyPiece));
    const int got = in.read(buffer.data(), want);
    // Running out of input is not an error: the caller sees a count smaller than n.
    if (got < 1) return got < 0 && got != QNNfileError::kEndOfInput ? got : copied;
    const int rc = write(buffer.data(), got);
    if (rc < 0) return rc;
    copied += got;
  }
  return copied;
}

int QNTfileout::putsReversed(const char* text) {
  if (stream_ == nullptr || text == nullptr) return QNNfileError::kOutNotOpen;
  // i runs from the length down to 1 and i - 1 is the index, because an unsigned index could not
  // drop below 0 to end the loop.
  for (size_t i = std::strlen(text); i > 0; --i) {
    if (std::fputc(text[i - 1], stream_) == EOF) return QNNfileError::kOutWriteFailed;
  }
  return 0;
}
