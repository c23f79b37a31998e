// The general-purpose output devices: base contract, null, stdio handle, debug device,
// memory stream and string device.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/print/Dbgdev.h"
#include "QNFTlib/print/NullDeviceOut.h"
#include "QNFTlib/print/QNTastrdevext.h"
#include "QNFTlib/print/QNToutHandle.h"
#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/print/QNTprintErrors.h"
#include "QNFTlib/strings/QNTastr.h"
#include "RecordingDevice.h"

using namespace QNNprintCode;
using printtest::RecordingDevice;

namespace {

// A device that keeps only putc, so the base write and puts are the ones under test.
class PutcOnly : public QNTout {
 public:
  int putc(int c) override {
    values.push_back(c);
    return 1;
  }
  bool isFull() override { return false; }
  std::vector<int> values;
};

// A FILE over memory, read back as a string.
class MemFile {
 public:
  MemFile() : file_(open_memstream(&data_, &size_)) {}
  ~MemFile() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(data_);
  }
  FILE* file() { return file_; }
  std::string contents() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

}  // namespace

TEST(QNTout, BaseWritePassesBytesAsUnsignedValues) {
  PutcOnly d;
  const unsigned char bytes[] = {0x41, 0x00, 0xFF};
  EXPECT_EQ(d.write(bytes, 3), 0);
  EXPECT_EQ(d.values, (std::vector<int>{0x41, 0, 255}));
}

TEST(QNTout, BasePutsPassesSignedCharValues) {
  PutcOnly d;
  EXPECT_EQ(d.puts("a\xE4"), 0);
  EXPECT_EQ(d.values, (std::vector<int>{'a', static_cast<signed char>('\xE4')}));
  EXPECT_EQ(d.flush(true), 0);
}

TEST(QNTout, BaseRejectsNullAndEmptyWrites) {
  PutcOnly d;
  EXPECT_EQ(d.write("x", 0), kOutBadArgument);
  EXPECT_EQ(d.write(nullptr, 3), kOutBadArgument);
  EXPECT_EQ(d.puts(nullptr), kOutBadArgument);
  EXPECT_TRUE(d.values.empty());
}

TEST(NullDeviceOut, DiscardsEverything) {
  NullDeviceOut& n = QNFnullDevice();
  EXPECT_EQ(&n, &QNFnullDevice());
  EXPECT_EQ(n.putc('x'), 1);
  EXPECT_EQ(n.puts("text"), 0);
  EXPECT_EQ(n.write("ab", 2), 0);
  EXPECT_EQ(n.write("ab", 0), kOutBadArgument);
  EXPECT_EQ(n.flush(true), 0);
  EXPECT_FALSE(n.isFull());
}

TEST(QNToutHandle, WithoutStreamReportsNotOpen) {
  QNToutHandle h;
  EXPECT_EQ(h.putc('x'), 0);
  EXPECT_EQ(h.write("x", 1), kOutNotOpen);
  EXPECT_EQ(h.puts("x"), kOutNotOpen);
  EXPECT_EQ(h.flush(false), kOutNotOpen);
  EXPECT_FALSE(h.isFull());
}

TEST(QNToutHandle, CrLfAppliesToPutcAndPutsButNotWrite) {
  MemFile f;
  QNToutHandle h(f.file(), true);
  EXPECT_EQ(h.putc('\n'), 1);
  EXPECT_EQ(h.puts("a\nb"), 0);
  EXPECT_EQ(h.write("c\nd", 3), 0);
  EXPECT_EQ(h.puts(nullptr), 0);
  EXPECT_EQ(h.write(nullptr, 2), 0);
  EXPECT_EQ(h.write("x", -1), 0);
  EXPECT_EQ(h.flush(true), 0);
  EXPECT_EQ(f.contents(), "\r\na\r\nbc\nd");
}

TEST(QNToutHandle, WithoutCrLfWritesUnchanged) {
  MemFile f;
  QNToutHandle h(f.file());
  h.putc('\n');
  (void)h.puts("a\nb");  // the test reads what the device holds
  EXPECT_EQ(f.contents(), "\na\nb");
}

TEST(Dbgdev, FlushEndsTheLineFirst) {
  MemFile f;
  Dbgdev d(f.file());
  (void)d.puts("line");  // the test reads what the device holds
  EXPECT_EQ(d.flush(false), 0);
  EXPECT_EQ(f.contents(), "line\r\n");
  Dbgdev closed(nullptr);
  EXPECT_EQ(closed.flush(false), kOutNotOpen);
}

// A claim writes into the buffer as it is and never grows it, so that the growth steps
// stay those of the writes; bytes beyond a backward seek stay part of the stream.
TEST(QNToutStreamMem, ClaimNeverGrowsTheBuffer) {
  QNToutStreamMem m(5);
  EXPECT_EQ(m.claim(1), nullptr);
  EXPECT_EQ(m.capacity(), 0);
  EXPECT_EQ(m.write("abcdef", 6), 0);
  const int capacity = m.capacity();
  char* p = m.claim(capacity - 7);
  ASSERT_NE(p, nullptr);
  std::memset(p, 'x', static_cast<size_t>(capacity - 7));
  EXPECT_EQ(m.size(), capacity - 1);
  EXPECT_EQ(m.claim(1), nullptr);
  EXPECT_EQ(m.capacity(), capacity);
  EXPECT_EQ(m.seek(2), 0);
  EXPECT_STREQ(m.c_str(), "ab");
  p = m.claim(2);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "CD", 2);
  EXPECT_EQ(m.seek(6), 0);
  EXPECT_STREQ(m.c_str(), "abCDef");
  EXPECT_EQ(m.size(), capacity - 1);
}

TEST(QNToutStreamMem, SmallInitialSizeAllocatesOnFirstWriteAndGrowsFromLength) {
  QNToutStreamMem m(5);
  EXPECT_EQ(m.capacity(), 0);
  EXPECT_STREQ(m.c_str(), "");
  const int expected[] = {2, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m.putc('a' + i), 1);
    EXPECT_EQ(m.capacity(), expected[i]) << "after byte " << i + 1;
  }
  EXPECT_STREQ(m.c_str(), "abcdefgh");
  EXPECT_EQ(m.size(), 8);
}

TEST(QNToutStreamMem, InitialSizeAboveNineAllocatesAtOnce) {
  QNToutStreamMem m(10);
  EXPECT_EQ(m.capacity(), 10);
}

TEST(QNToutStreamMem, WriteGrowsToTwiceLengthPlusN) {
  QNToutStreamMem m;
  EXPECT_EQ(m.write("abc", 3), 0);
  EXPECT_EQ(m.capacity(), 6);
  EXPECT_EQ(m.write("defgh", 5), 0);
  EXPECT_EQ(m.capacity(), 16);
  EXPECT_STREQ(m.c_str(), "abcdefgh");
  EXPECT_EQ(m.write("x", 0), 0);
  EXPECT_EQ(m.write(nullptr, 1), kOutBadArgument);
  EXPECT_EQ(m.write("x", -1), kOutBadArgument);
  EXPECT_EQ(m.puts(nullptr), kOutBadArgument);
  EXPECT_EQ(m.puts(""), 0);
  EXPECT_EQ(m.size(), 8);
}

TEST(QNToutStreamMem, SeekOverwritesAndKeepsTheLength) {
  QNToutStreamMem m;
  (void)m.puts("hello");  // the test reads what the device holds
  EXPECT_EQ(m.seek(5), 0);
  EXPECT_EQ(m.seek(6), -1);
  EXPECT_EQ(m.seek(-1), -1);
  EXPECT_EQ(m.seek(0), 0);
  EXPECT_STREQ(m.c_str(), "");
  (void)m.puts("J");  // the test reads what the device holds
  EXPECT_STREQ(m.c_str(), "J");
  EXPECT_EQ(m.size(), 5);
  EXPECT_EQ(m.tell(), 1);
  EXPECT_EQ(m.seekRelative(3), 0);
  EXPECT_STREQ(m.c_str(), "Jell");
}

TEST(QNToutStreamMem, TextUpToAPositionInsideLeavesTheRestIntact) {
  QNToutStreamMem m;
  (void)m.puts("hello");  // the test reads what the device holds
  m.seek(1);
  EXPECT_STREQ(m.c_str(), "h");
  EXPECT_STREQ(m.c_str(), "h");
  m.seek(5);
  EXPECT_STREQ(m.c_str(), "hello");
  m.seek(2);
  EXPECT_STREQ(m.c_str(), "he");
  (void)m.puts("LLO, world");  // the test reads what the device holds
  m.seek(3);
  EXPECT_STREQ(m.c_str(), "heL");
  m.seek(12);
  EXPECT_STREQ(m.c_str(), "heLLO, world");
}

TEST(QNToutStreamMem, ReserveAndReset) {
  QNToutStreamMem m;
  EXPECT_EQ(m.reserve(10), 10);
  EXPECT_EQ(m.capacity(), 20);
  EXPECT_EQ(m.reserve(5), 5);
  EXPECT_EQ(m.capacity(), 20);
  (void)m.puts("abc");  // the test reads what the device holds
  m.reset(false);
  EXPECT_EQ(m.size(), 0);
  EXPECT_EQ(m.capacity(), 20);
  EXPECT_STREQ(m.c_str(), "");
  m.reset(true);
  EXPECT_EQ(m.capacity(), 0);
  (void)m.puts("again");  // the test reads what the device holds
  EXPECT_STREQ(m.c_str(), "again");
}

TEST(QNToutStreamMem, RefusesToOutgrowItsPositions) {
  QNToutStreamMem m;
  (void)m.puts("ab");  // the test reads what the device holds
  EXPECT_EQ(m.reserve(0x7FFFFFF0), m.capacity() - 2);
  EXPECT_EQ(m.size(), 2);
}

TEST(QNTastrdevext, AppendsToTheTargetWithoutNul) {
  QNTastr s("x");
  QNTastrdevext d(&s);
  EXPECT_EQ(d.putc('y'), 1);
  EXPECT_EQ(d.putc(0), 1);
  EXPECT_EQ(d.puts("zz"), 0);
  EXPECT_EQ(d.puts(nullptr), 0);
  EXPECT_EQ(d.write("a\0b", 3), 0);
  EXPECT_STREQ(s.text(), "xyzzab");
  EXPECT_EQ(s.length(), 6);
  EXPECT_EQ(d.flush(true), 0);
  QNTastrdevext none(nullptr);
  EXPECT_EQ(none.putc('a'), 0);
  EXPECT_EQ(none.puts("a"), 0);
}
