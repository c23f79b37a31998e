/*
 * Fills the free space of the output pipe from the file, one fread for each step.
 */
#include "QNFTlib/pipe/QNTpipeFileSource.h"

#include "QNFTlib/pipe/QNTpipeErrors.h"
#include "platform/board/Board.h"

QNTpipeFileSource::QNTpipeFileSource(const char* path)
    : file_(path != nullptr ? std::fopen(platform::unitPath(path).c_str(), "rbe") : nullptr) {}

QNTpipeFileSource::~QNTpipeFileSource() {
  if (file_ != nullptr) std::fclose(file_);
}

int32_t QNTpipeFileSource::process(QNTpipeSrc&, QNTpipeDst& out) {
  if (file_ == nullptr) return QNNpipeError::kFileNotOpen;
  const int32_t room = out.destLen();
  // A full output also gives 0, like the end of the file, but QNTpiper ends the source only once
  // its output is empty too.
  if (room <= 0) return 0;
  const size_t got = std::fread(out.destPtr(), 1, static_cast<size_t>(room), file_);
  if (got == 0) return 0;
  out.destWritten(static_cast<int>(got));
  return static_cast<int32_t>(got);
}
