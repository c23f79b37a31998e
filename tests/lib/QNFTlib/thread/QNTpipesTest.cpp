/*
 * Sends words and buffers through pipes within one thread, which works because the few bytes fit
 * into the pipe before they are read.
 */
#include <cstring>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/thread/QNTpipeChan.h"
#include "QNFTlib/thread/QNTptpipe.h"

namespace {

TEST(ThreadPipes, WordsTravelAsFourLittleEndianBytes) {
  QNTptpipe p;
  ASSERT_EQ(p.open(), 0);
  EXPECT_EQ(p.put(0x11223344u), 4);
  unsigned char raw[4];
  ASSERT_EQ(read(p.readFd(), raw, 4), 4);
  EXPECT_EQ(raw[0], 0x44);
  EXPECT_EQ(raw[3], 0x11);
  p.put(0xCAFEF00Du);
  EXPECT_EQ(p.get(), 0xCAFEF00Du);
  // Half a word: with the write end closed, get returns 0 instead of waiting for the other two
  // bytes.
  ASSERT_EQ(write(p.writeFd(), "ab", 2), 2);
  ::close(p.writeFd());
  EXPECT_EQ(p.get(), 0u);  // two bytes, then the end
  p.close();
  EXPECT_EQ(p.readFd(), -1);
}

TEST(ThreadPipes, ChannelCarriesBuffers) {
  QNTpipeChan c;
  ASSERT_EQ(c.open(), 0);
  EXPECT_EQ(c.write("hello", 5), 5);
  char got[8] = {};
  EXPECT_EQ(c.read(got, sizeof got), 5);
  EXPECT_STREQ(got, "hello");
  c.close();
  EXPECT_EQ(c.read(got, 1), -1);
}

}  // namespace
