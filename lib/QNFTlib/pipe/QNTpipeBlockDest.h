// The last stage of a chain that hands the stream on in blocks of a fixed size through
// writeBlock: whole blocks straight from the input pipe when no partial block is pending,
// the final short block in the step after the end of the input. Derive and override
// writeBlock (the flash programmer does); the base drops the blocks. Not for collecting a
// stream in memory: that is QNTpipeMemDest.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/pipe/QNTpipeProcessor.h"

class QNTpipeBlockDest : public QNTpipeProcessor {
 public:
  static constexpr int kMinBlockSize = 128;

  // Raises any size below kMinBlockSize to kMinBlockSize.
  explicit QNTpipeBlockDest(int blockSize);

  // The bytes taken, or the error of writeBlock.
  int32_t process(QNTpipeSrc& in, QNTpipeDst& out) override;
  void endOfInput() override { ended_ = true; }
  // 0 success; a negative value stops the chain.
  virtual int32_t writeBlock(const void* data, int len);

  // Refused (false) while a partial block is held.
  bool setBlockSize(int size);
  // A cheap progress poll: false when nothing was handed on since seen was updated.
  bool writtenChanged(int& seen) const;

  int32_t blockSize() const { return blockSize_; }
  int32_t fill() const { return fill_; }
  int32_t written() const { return written_; }
  bool ended() const { return ended_; }

 private:
  // Feeds n input bytes; the count used, or the error of writeBlock.
  int32_t feed(const uint8_t* data, int32_t n, int32_t& used);
  int32_t flushPartial();

  std::unique_ptr<uint8_t[]> block_;
  int32_t blockSize_;
  int32_t fill_ = 0;
  int32_t written_ = 0;
  bool ended_ = false;
};
