/*
 * Times repeated writes of one generated block, built before the clock starts. The generator has
 * fixed starting values, so a shorter block is the beginning of a longer one.
 */
#include "QNFTlib/i2cindirect/QNFi2cWriteTest.h"

#include <cstddef>

#include "QNFTlib/base/QNFtickUs.h"

namespace {

constexpr int kWords = 55;
constexpr int kLag = 31;

// The subtractive generator of the test block, in unsigned 32-bit words: their
// wrap-around gives the same bytes as two's-complement words without overflowing.
class BlockGenerator {
 public:
  BlockGenerator() {
    uint32_t cur = 1;
    uint32_t prev = 0;
    for (int k = 0; k < kWords - 1; ++k) {
      // 21 and 55 share no factor, so the 54 steps hit different slots (0, 21, 42, 8 and so on);
      // slot 34 keeps its zero.
      t_[(21 * k) % kWords] = cur;
      const uint32_t next = prev - cur;
      prev = cur;
      cur = next;
    }
    for (int pass = 0; pass < 4; ++pass) {
      // Works in place, so the order matters: from j = 24 on, the word subtracted was already
      // changed in this pass.
      for (int j = 0; j < kWords; ++j) t_[j] -= t_[(j + kLag) % kWords];
    }
  }

  uint8_t nextByte() {
    a_ = (a_ + 1) % kWords;
    b_ = (b_ + 1) % kWords;
    t_[a_] -= t_[b_];
    return static_cast<uint8_t>(t_[a_] & 0xFF);
  }

 private:
  uint32_t t_[kWords] = {};
  int a_ = 0;
  int b_ = kLag;
};

}  // namespace

std::vector<uint8_t> QNFi2cTestBlock(int length) {
  std::vector<uint8_t> block(length > 0 ? static_cast<size_t>(length) : 0);
  BlockGenerator generator;
  for (uint8_t& byte : block) byte = generator.nextByte();
  return block;
}

int QNFi2cWriteTest(QNTi2cBase2& bus, int address, int length, int repeats, int64_t& elapsedUs) {
  if (length < 1 || repeats < 1) return 0;
  const std::vector<uint8_t> block = QNFi2cTestBlock(length);
  const int64_t start = QNFtickUs();
  int rc = 0;
  for (int i = 0; i < repeats; ++i) {
    rc = bus.write(address, block.data(), length);
    // The first failure ends the run, and the elapsed time includes the failed write.
    if (rc != 0) break;
  }
  elapsedUs = QNFtickUs() - start;
  return rc;
}
