// The console key decoder as a table: every escape row, ESC while collecting, ten bytes
// without a match, mode 2 with the prefix 0xE0, an unknown scan code, mode 0.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/logger/run/QNTkeyDecoder.h"

namespace {

// Gives one result per byte, where -1 stands for a byte that yielded no key. The decoder keeps its
// state between the calls, so the order of the bytes matters.
std::vector<int> feed(QNTkeyDecoder& decoder, const std::vector<int>& bytes) {
  std::vector<int> keys;
  for (int b : bytes) keys.push_back(decoder.decode(b));
  return keys;
}

TEST(KeyDecoder, EveryEscapeRowGivesItsKeyCode) {
  struct Row {
    std::string sequence;
    // The same key in its two input forms: the sequence is what mode 1 reads, the scan code is
    // what follows 0xE0 in mode 2.
    int scan;
    int key;
  };
  const Row rows[] = {
      {"\x1b[A", 0x48, 0x101},  {"\x1b[B", 0x50, 0x102},  {"\x1b[C", 0x4B, 0x103},
      {"\x1b[D", 0x4D, 0x104},  {"\x1b[5~", 0x49, 0x105}, {"\x1b[6~", 0x51, 0x106},
      {"\x1b[F", 0x4F, 0x108},  {"\x1b[H", 0x47, 0x107},  {"\x1b[2~", 0x52, 0x109},
      {"\x1b[3~", 0x53, 0x10A}, {"\x1bOP", 0x3B, 0x10B},  {"\x1bOQ", 0x3C, 0x10C},
      {"\x1bOR", 0x3D, 0x10D},  {"\x1bOS", 0x3E, 0x10E},
  };
  for (const Row& r : rows) {
    QNTkeyDecoder ansi(1);
    // Each byte but the last must give -1: the four bytes of ESC [ 5 ~ give -1, -1, -1 and then
    // 0x105.
    std::vector<int> want(r.sequence.size() - 1, -1);
    want.push_back(r.key);
    EXPECT_EQ(want, feed(ansi, std::vector<int>(r.sequence.begin(), r.sequence.end())))
        << r.sequence.substr(1);
    EXPECT_EQ('x', ansi.decode('x')) << "forgotten after the match";
    QNTkeyDecoder scan(2);
    EXPECT_EQ((std::vector<int>{-1, r.key, 'a'}), feed(scan, {0xE0, r.scan, 'a'}));
  }
  // The decoder's table ends with a row whose key code is 0. Counting its rows makes this test
  // fail when one is added there without a case above.
  int rowsInTable = 0;
  while (QNTkeyDecoder::keyEscapeTable[rowsInTable].keyCode != 0) ++rowsInTable;
  EXPECT_EQ(14, rowsInTable);
}

TEST(KeyDecoder, SequencesThatDoNotMatch) {
  struct Case {
    const char* name;
    int mode;
    std::vector<int> bytes;
    std::vector<int> keys;
  };
  // In the long case ESC and nine more bytes are collected without a match, the eleventh byte,
  // '9', still gives -1, and 'z' passes again. An ESC inside a sequence ends the collecting and
  // passes itself, so the 'q' after it passes too.
  const Case cases[] = {
      {"plain bytes pass", 1, {'a', 13, 0, 255}, {'a', 13, 0, 255}},
      {"negative passes", 1, {-5}, {-5}},
      {"ESC while collecting", 1, {27, '[', 27, 'q'}, {-1, -1, 27, 'q'}},
      {"ESC ESC", 1, {27, 27}, {-1, 27}},
      {"ten bytes without a match, then the next is dropped",
       1,
       {27, '[', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'z'},
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 'z'}},
      {"no match goes on collecting", 1, {27, '[', 'Z', 'A'}, {-1, -1, -1, -1}},
      {"mode 2 unknown scan code", 2, {0xE0, 0x01, 'b'}, {-1, -1, 'b'}},
      {"mode 2 plain bytes", 2, {'a', 27}, {'a', 27}},
      {"mode 0 passes everything", 0, {27, '[', 'A', 0xE0}, {27, '[', 'A', 0xE0}},
  };
  for (const Case& c : cases) {
    QNTkeyDecoder decoder(c.mode);
    EXPECT_EQ(c.keys, feed(decoder, c.bytes)) << c.name;
  }
  // The mode stays 1, so the '[' passes because of the call to setMode and not because of a
  // different mode.
  QNTkeyDecoder decoder(1);
  decoder.decode(27);
  decoder.setMode(1);
  EXPECT_EQ('[', decoder.decode('[')) << "setMode forgets the collected bytes";
}

}  // namespace
