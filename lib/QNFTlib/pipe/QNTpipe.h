// One bounded byte buffer between two stages of a pipe chain. Unread bytes are moved
// to the front whenever some are taken, so the free space is always one contiguous
// tail. Misuse (taking or filling more than exists, negative counts, writing into the
// dead sink) prints a line to standard error and throws an int: kThrowBadCount (1) for a
// bad count, kThrowDeadSink (2) for the dead sink (QNTpipeErrors.h). Not thread-safe and
// not growable.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/pipe/QNTpipeDst.h"
#include "QNFTlib/pipe/QNTpipeSrc.h"

class QNTpipe : public QNTpipeSrc, public QNTpipeDst {
 public:
  static constexpr int kMinSize = 256;

  // Raises any size below kMinSize to kMinSize.
  explicit QNTpipe(int size);
  QNTpipe(const QNTpipe&) = delete;
  QNTpipe& operator=(const QNTpipe&) = delete;

  const uint8_t* sourcePtr() override { return data_.get() + read_; }
  int32_t sourceLen() override { return write_ - read_; }
  void sourceRead(int n) override;
  uint8_t* destPtr() override { return data_.get() + write_; }
  int32_t destLen() override { return size_ - write_; }
  void destWritten(int n) override;

  int32_t size() const { return size_; }
  bool isDeadSink() const { return deadSink_; }
  // The buffer that nothing may write into: the first stage's input and the last
  // stage's output.
  void setDeadSink(bool on) { deadSink_ = on; }

 private:
  int32_t size_;
  std::unique_ptr<uint8_t[]> data_;
  int32_t write_ = 0;
  int32_t read_ = 0;
  bool deadSink_ = false;
};
