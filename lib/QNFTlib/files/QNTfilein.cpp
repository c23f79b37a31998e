/*
 * Reads files through a stdio stream that the object owns, with a line reader bound to the same
 * stream. Both share one file position, so byte, block and line reads can be mixed, each going on
 * where the last one stopped. Opening or attaching measures the size by seeking to the end and
 * leaves the position at the start; readAllAlloc later relies on that figure. The whole-file reads
 * rewind first, while copyTo starts at the current position.
 */
#include "QNFTlib/files/QNTfilein.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <sys/types.h>
#include <vector>

#include "QNFTlib/files/QNTfileErrors.h"
#include "QNFTlib/print/QNTout.h"
#include "QNFTlib/strings/QNTastr.h"
#include "platform/board/Board.h"

namespace {

constexpr int kReadAllPiece = 500;
constexpr int kCopyPiece = 102400;

}  // namespace

// The caller asks isOpen() whether it worked.
QNTfilein::QNTfilein(const char* path) { (void)open(path); }

QNTfilein::QNTfilein(FILE* f) : stream_(f) {
  size_ = f != nullptr ? measure() : 0;
  lines_.attach(f);
}

// Nothing was written through it, so a failed close loses nothing.
QNTfilein::~QNTfilein() { (void)close(); }

// Needs an open stream, which its callers check first. The former position is lost: reading goes
// on from offset 0.
int64_t QNTfilein::measure() {
  fseeko(stream_, 0, SEEK_END);
  const int64_t n = ftello(stream_);
  fseeko(stream_, 0, SEEK_SET);
  return n;
}

int QNTfilein::open(const char* path) {
  (void)close();  // a read-only file: a failed close loses nothing
  if (path == nullptr || *path == '\0') return QNNfileError::kBadArgument;
  // The "e" in the mode closes the descriptor on exec, so that programs started by this process do
  // not inherit it.
  stream_ = std::fopen(platform::unitPath(path).c_str(), "rbe");
  if (stream_ == nullptr) return QNNfileError::kCannotOpen;
  size_ = measure();
  lines_.attach(stream_);
  return 0;
}

int QNTfilein::attach(FILE* f) {
  // Must come first: close() resets stream_ and size_, which are then set for f.
  const int closed = close();
  stream_ = f;
  size_ = f != nullptr ? measure() : -1;
  lines_.attach(f);
  return f != nullptr ? 0 : closed;
}

int QNTfilein::close() {
  size_ = -1;
  if (stream_ == nullptr) return 0;
  const int rc = std::fclose(stream_);
  // Cleared even after a failed fclose, since the stream may not be touched again in either case.
  stream_ = nullptr;
  // The buffer stays for the next file; only the stream binding goes.
  lines_.detach();
  return rc == 0 ? 0 : QNNfileError::kCloseFailed;
}

int QNTfilein::getc() {
  if (stream_ == nullptr) return QNNfileError::kNotOpen;
  const int c = std::fgetc(stream_);
  return c == EOF ? -1 : c;
}

int QNTfilein::peek() {
  if (stream_ == nullptr) return QNNfileError::kNotOpen;
  const int c = std::fgetc(stream_);
  if (c == EOF) return QNNfileError::kReadError;
  // One byte of push-back is guaranteed by stdio, and the next getc, read or line read sees it
  // again.
  std::ungetc(c, stream_);
  return c;
}

int QNTfilein::read(void* buf, int n) {
  if (stream_ == nullptr) return QNNfileError::kMustExist;
  if (n == 0) return 0;
  if (n < 0 || buf == nullptr) return QNNfileError::kBadArgument;
  const size_t got = std::fread(buf, 1, static_cast<size_t>(n), stream_);
  // A short count is passed on as it is. Reading a 10-byte file with n = 8 gives 8, then 2, then
  // kEndOfInput.
  return got == 0 ? QNNfileError::kEndOfInput : static_cast<int>(got);
}

// stdio raises its flag only when a read runs into the end, so this stays false after the last
// byte until one more read is tried.
bool QNTfilein::eof() { return stream_ == nullptr || std::feof(stream_) != 0; }

int QNTfilein::skipInput() {
  if (stream_ != nullptr) fseeko(stream_, 0, SEEK_END);
  return 0;
}

int64_t QNTfilein::tell() { return stream_ == nullptr ? QNNfileError::kNotOpen : ftello(stream_); }

int QNTfilein::seek(int64_t pos) {
  if (stream_ == nullptr) return QNNfileError::kNotOpen;
  return fseeko(stream_, pos, SEEK_SET) == 0 ? 0 : QNNfileError::kSeekFailed;
}

int QNTfilein::seekRelative(int64_t offset) {
  if (stream_ == nullptr) return QNNfileError::kNotOpen;
  return fseeko(stream_, offset, SEEK_CUR) == 0 ? 0 : QNNfileError::kSeekFailed;
}

int64_t QNTfilein::measureSize() {
  if (stream_ == nullptr) return QNNfileError::kNotOpen;
  size_ = measure();
  return size_;
}

int QNTfilein::readAll(QNTastr& s) {
  if (stream_ == nullptr) return QNNfileError::kNotOpen;
  // Rewinding also clears the error flag; one left by an earlier read would otherwise fail the
  // ferror test below at once.
  std::rewind(stream_);
  s.clear();
  char piece[kReadAllPiece];
  while (true) {
    const size_t got = std::fread(piece, 1, sizeof piece, stream_);
    if (std::ferror(stream_)) return QNNfileError::kReadError;
    // A text never holds a NUL: stop there rather than splice what follows onto it.
    const void* nul = std::memchr(piece, '\0', got);
    const size_t keep =
        nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - piece) : got;
    if (keep > 0) s.appendText(piece, static_cast<int>(keep));
    if (nul != nullptr) return QNNfileError::kNulByte;
    // Errors are ruled out by now, so a short piece means the end. 1200 bytes arrive as 500, 500
    // and 200; exactly 500 bytes take a second, empty read.
    if (got < sizeof piece) return 0;
  }
}

char* QNTfilein::readAllAlloc(int64_t* result) {
  int64_t dummy = 0;
  int64_t& rc = result != nullptr ? *result : dummy;
  if (stream_ == nullptr) {
    rc = QNNfileError::kNotOpen;
    return nullptr;
  }
  rc = 0;
  // The size is the one last measured, so bytes appended since then are left out, and a file that
  // has shrunk ends as a short read.
  if (size_ <= 0) return nullptr;
  std::unique_ptr<char[]> data(new (std::nothrow) char[static_cast<size_t>(size_) + 1]);
  std::rewind(stream_);
  if (!data || std::fread(data.get(), 1, static_cast<size_t>(size_), stream_) !=
                   static_cast<size_t>(size_)) {
    rc = QNNfileError::kReadError;
    return nullptr;
  }
  data[size_] = '\0';
  rc = size_;
  // Ownership passes to the caller, who frees the array with delete[].
  return data.release();
}

int64_t QNTfilein::copyTo(QNTout& out, int64_t n) {
  if (stream_ == nullptr) return QNNfileError::kNotOpen;
  if (n == 0) return 0;
  std::vector<char> buffer(kCopyPiece);
  int64_t remaining = n;
  while (true) {
    // With n = 250000 the pieces are 102400, 102400 and 45200, and 45200 is returned. A negative n
    // leaves remaining unused and runs to the end of input.
    const int want =
        n < 0 ? kCopyPiece : static_cast<int>(std::min<int64_t>(remaining, kCopyPiece));
    const int got = read(buffer.data(), want);
    if (got < 1) return got == QNNfileError::kEndOfInput ? 0 : got;
    const int written = out.write(buffer.data(), got);
    if (written < 0) return written;
    if (n > 0 && (remaining -= got) == 0) return got;
  }
}
