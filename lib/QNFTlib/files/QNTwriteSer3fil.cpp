#include "QNFTlib/files/QNTwriteSer3fil.h"

#include "QNFTlib/files/QNTserial3Errors.h"
#include "platform/board/Board.h"

// A writer that must know whether its file is complete closes it itself first.
QNTwriteSer3fil::~QNTwriteSer3fil() { (void)close(); }

int QNTwriteSer3fil::close() {
  if (file_ == nullptr) return 0;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  return closed == 0 ? 0 : QNNserial3Error::kShortWrite;
}

int QNTwriteSer3fil::open(const char* path) {
  (void)close();  // the previous file is given up; its writer closed it itself if it mattered
  if (path == nullptr || *path == '\0') return 0;
  file_ = std::fopen(platform::unitPath(path).c_str(), "wbe");
  return file_ != nullptr ? 0 : QNNserial3Error::kCannotCreate;
}

int QNTwriteSer3fil::write(int n, const void* data) {
  if (file_ == nullptr) return QNNserial3Error::kNotOpen;
  if (n <= 0) return 0;
  const size_t stored = std::fwrite(data, 1, static_cast<size_t>(n), file_);
  return stored == static_cast<size_t>(n) ? 0 : QNNserial3Error::kShortWrite;
}
