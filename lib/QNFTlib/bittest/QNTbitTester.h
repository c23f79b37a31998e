// Tests a set of outputs wired back to inputs (a loop plug) one bit at a time and
// gives each bit a character: '+' follows its output, '0' stuck at 0, '1' stuck at 1,
// 'H' reads 1 when driven alone but not in every pattern, 'L' reads 1 only with all
// outputs high, '-' not tested. Derive and implement exchange() for real hardware; the
// base class's own exchange is a faulty loop for trying the tester out. Not a driver.
#pragma once

#include <cstdint>
#include <memory>

class QNTbitTester {
 public:
  static constexpr int kBits = 32;

  QNTbitTester();
  virtual ~QNTbitTester() = default;
  QNTbitTester(const QNTbitTester&) = delete;
  QNTbitTester& operator=(const QNTbitTester&) = delete;

  // Drives value onto the outputs and returns what the inputs read back. Here: bit 1
  // reads 0, bit 3 reads 1, bit 5 is bit 5 AND bit 6, bit 7 is bit 7 OR bit 8.
  virtual uint32_t exchange(uint32_t value);

  // The character of bit i; '-' outside 0 .. kBits - 1.
  char testBit(int i);
  // Tests bits 0 .. min(n, kBits) - 1 into resultText, then drives all outputs low;
  // true when every tested bit is '+' (also when none was tested).
  bool run(int n);

  const char* resultText() const { return resultText_.get(); }
  int bitCount() const { return bitCount_; }

 private:
  std::unique_ptr<char[]> resultText_;
  int32_t bitCount_ = kBits;
};
