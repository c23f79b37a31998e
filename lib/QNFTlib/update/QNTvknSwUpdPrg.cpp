/*
 * Passes each block to the device, or waits its share of the simulated time, and only then moves
 * the engine's percentage.
 */
#include "QNFTlib/update/QNTvknSwUpdPrg.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknSwUpdate.h"

namespace {

bool writeAll(int fd, const uint8_t* p, int len) {
  while (len > 0) {
    const ssize_t w = write(fd, p, static_cast<size_t>(len));
    if (w < 0 && errno == EINTR) continue;
    // A short write continues with the rest; a return of 0 counts as failure, or the loop might
    // never end.
    if (w <= 0) return false;
    p += w;
    len -= static_cast<int>(w);
  }
  return true;
}

}  // namespace

QNTvknSwUpdPrg::QNTvknSwUpdPrg(QNTvknSwUpdate& engine, int fd, int blockSize)
    : QNTpipeBlockDest(blockSize), engine_(&engine), fd_(fd) {}

int32_t QNTvknSwUpdPrg::writeBlock(const void* data, int len) {
  const int64_t imageSize = engine_->imageSize_;
  const int64_t simulated = engine_->simulatedTime_;
  if (simulated > 0) {
    // With 2000 ms and an image of 1024000 bytes, a block of 102400 waits 200000 microseconds.
    if (imageSize > 0) engine_->pause(simulated * len * 1000 / imageSize);
  } else if (!writeAll(fd_, static_cast<const uint8_t*>(data), len) || fsync(fd_) != 0) {
    return QNNupdateError::kWriteFailed;
  }
  const int64_t done = static_cast<int64_t>(written()) + len;
  // In 64 bits, because done * 100 exceeds 32 bits from about 21 MB.
  const int32_t percent =
      imageSize > 0 ? static_cast<int32_t>(std::min<int64_t>(done * 100 / imageSize, 100)) : 100;
  engine_->percent_ = percent;
  engine_->progress(percent);
  return 0;
}
