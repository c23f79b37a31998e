/*
 * Writes everything the input pipe holds to the file in one step, and takes it from the pipe only
 * after fwrite has accepted it all.
 */
#include "QNFTlib/pipe/QNTpipeFileDest.h"

#include "QNFTlib/pipe/QNTpipeErrors.h"
#include "platform/board/Board.h"

// The e in the mode closes the file on exec.
QNTpipeFileDest::QNTpipeFileDest(const char* path)
    : file_(path != nullptr ? std::fopen(platform::unitPath(path).c_str(), "wbe") : nullptr) {}

QNTpipeFileDest::~QNTpipeFileDest() {
  if (file_ != nullptr) std::fclose(file_);
}

int32_t QNTpipeFileDest::process(QNTpipeSrc& in, QNTpipeDst&) {
  if (file_ == nullptr) return QNNpipeError::kFileNotOpen;
  const int32_t n = in.sourceLen();
  if (n <= 0) return 0;
  if (std::fwrite(in.sourcePtr(), 1, static_cast<size_t>(n), file_) != static_cast<size_t>(n)) {
    return QNNpipeError::kShortWrite;
  }
  in.sourceRead(n);
  return n;
}
