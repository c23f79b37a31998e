/*
 * Feeds the base class's item reader from a stdio file: read supplies the bytes, and remaining
 * gives the bound for an item's length. file_ is null whenever nothing is open.
 */
#include "QNFTlib/files/QNTreadSer3fil.h"

#include <sys/stat.h>

#include "QNFTlib/files/QNTserial3Errors.h"
#include "platform/board/Board.h"

QNTreadSer3fil::~QNTreadSer3fil() { close(); }

void QNTreadSer3fil::close() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
}

int QNTreadSer3fil::open(const char* path) {
  close();
  if (path == nullptr || *path == '\0') return 0;
  file_ = std::fopen(platform::unitPath(path).c_str(), "rbe");
  return file_ != nullptr ? 0 : QNNserial3Error::kCannotOpen;
}

int QNTreadSer3fil::read(int n, void* destination) {
  if (file_ == nullptr) return QNNserial3Error::kNotOpen;
  if (n <= 0) return 0;
  const size_t got = std::fread(destination, 1, static_cast<size_t>(n), file_);
  // A failing read is no end of the file: it must not pass for a complete stream.
  if (got < static_cast<size_t>(n) && std::ferror(file_) != 0) return QNNserial3Error::kReadError;
  return static_cast<int>(got);
}

int64_t QNTreadSer3fil::remaining() {
  struct stat st {};
  // Only a regular file has a size to count down from; a pipe or device reports -1, unknown.
  if (file_ == nullptr || ::fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const long at = std::ftell(file_);
  if (at < 0) return -1;
  // Kept at 0 if the file shrank below the position, since a negative value would mean unknown.
  return st.st_size > at ? st.st_size - at : 0;
}
