/*
 * Writes to a file opened at construction; a failed open shows in isOpen and in write returning 0.
 */
#include "QNFTlib/picture/QNTpicDstFilnam.h"

#include "platform/board/Board.h"

QNTpicDstFilnam::QNTpicDstFilnam(const char* fileName)
    : file_(fileName != nullptr ? std::fopen(platform::unitPath(fileName).c_str(), "wbe")
                                : nullptr) {}

QNTpicDstFilnam::~QNTpicDstFilnam() { close(); }

int QNTpicDstFilnam::write(const void* data, int count) {
  if (file_ == nullptr) return 0;
  if (count <= 0) return 1;
  return std::fwrite(data, 1, static_cast<size_t>(count), file_) == static_cast<size_t>(count) ? 1
                                                                                               : 0;
}

// The handle is dropped even when closing fails, so a second call returns true. The destructor
// discards this result; call close first to learn of a late write error.
bool QNTpicDstFilnam::close() {
  if (file_ == nullptr) return true;
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}
