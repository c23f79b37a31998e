// The bit tester on its own faulty loop (bit 1 stuck at 0, bit 3 stuck at 1, bit 5
// ANDed with bit 6, bit 7 ORed with bit 8) and on loops written for one character each.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/bittest/QNTbitTester.h"

namespace {

// A loop plug whose read-back is a function of the driven value.
class WiredTester : public QNTbitTester {
 public:
  explicit WiredTester(std::function<uint32_t(uint32_t)> wire) : wire_(std::move(wire)) {}
  uint32_t exchange(uint32_t value) override {
    ++exchanges;
    last = value;
    return wire_(value);
  }
  int exchanges = 0;
  uint32_t last = 0xFFFFFFFF;

 private:
  std::function<uint32_t(uint32_t)> wire_;
};

TEST(BitTester, BuiltInLoopGivesEachBitItsCharacter) {
  QNTbitTester tester;
  std::string all;
  for (int bit = 0; bit < 32; ++bit) all += tester.testBit(bit);
  EXPECT_EQ(all, "+0+1+L+H++++++++++++++++++++++++");
}

TEST(BitTester, BitsOutsideTheTesterAreDashes) {
  QNTbitTester tester;
  for (int bit : {-1, 32, 33, 1000}) {
    SCOPED_TRACE(bit);
    EXPECT_EQ(tester.testBit(bit), '-');
  }
}

TEST(BitTester, RunWritesOneCharacterPerTestedBit) {
  struct Case {
    int count;
    bool passes;
    std::string text;
  };
  const Case cases[] = {
      {0, true, ""},
      {-3, true, ""},
      {1, true, "+"},
      {2, false, "+0"},
      {8, false, "+0+1+L+H"},
      {32, false, "+0+1+L+H++++++++++++++++++++++++"},
      {40, false, "+0+1+L+H++++++++++++++++++++++++"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    QNTbitTester tester;
    EXPECT_EQ(tester.run(c.count), c.passes);
    EXPECT_EQ(std::string(tester.resultText()), c.text);
  }
}

TEST(BitTester, EachFaultHasItsCharacter) {
  struct Case {
    const char* fault;
    std::function<uint32_t(uint32_t)> wire;
    std::string text;
  };
  const Case cases[] = {
      {"clean plug", [](uint32_t v) { return v; }, "++++++++"},
      {"bit 2 stuck at 0", [](uint32_t v) { return v & ~4u; }, "++0+++++"},
      {"bit 4 stuck at 1", [](uint32_t v) { return v | 16u; }, "++++1+++"},
      {"bit 0 shorted to bit 1 (OR)", [](uint32_t v) { return v | (v >> 1 & 1u); }, "H+++++++"},
      {"bit 6 shorted to bit 7 (AND)", [](uint32_t v) { return (v & ~64u) | (v & v >> 1 & 64u); },
       "++++++L+"},
      {"nothing plugged", [](uint32_t) { return 0u; }, "00000000"},
      {"all lines high", [](uint32_t) { return 0xFFu; }, "11111111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    WiredTester tester(c.wire);
    EXPECT_EQ(tester.run(8), c.text == "++++++++");
    EXPECT_EQ(std::string(tester.resultText()), c.text);
    // Four patterns a bit, then every output low again.
    EXPECT_EQ(tester.exchanges, 33);
    EXPECT_EQ(tester.last, 0u);
  }
}

}  // namespace
