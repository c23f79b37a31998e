/*
 * Checks a growing byte buffer by its length, its capacity and the identity of its storage.
 * Growing and appending reserve room in advance, whereas resizing and assigning take just the size
 * needed. Storage may move whenever the capacity changes, so pointers into it hold only until
 * then. It can also be handed over without copying, to another array or to the caller.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTbyteArray.h"

namespace {

std::string bytes(const QNTbyteArray& a) {
  return std::string(reinterpret_cast<const char*>(a.data()), a.length());
}

TEST(QNTbyteArray, GrowAllocatesDoubleTheNeedButAtLeast100) {
  QNTbyteArray a;
  EXPECT_EQ(a.grow(0), nullptr);
  EXPECT_EQ(a.grow(-4), nullptr);
  EXPECT_EQ(a.capacity(), 0);

  uint8_t* first = a.grow(10);
  ASSERT_EQ(first, a.data());
  EXPECT_EQ(a.capacity(), 100);
  EXPECT_EQ(a.length(), 10);
  std::memset(first, 'x', 10);
  std::memset(a.grow(90), 'y', 90);
  EXPECT_EQ(a.capacity(), 100);

  // The 100 bytes are full, so 101 are needed and 202 allocated. The result points to the new byte
  // only, and first from above must not be used any more.
  uint8_t* tail = a.grow(1);
  EXPECT_EQ(a.capacity(), 202);
  EXPECT_EQ(tail, a.data() + 100);
  *tail = 'z';
  EXPECT_EQ(bytes(a), std::string(10, 'x') + std::string(90, 'y') + "z");
}

// A null source or a zero length adds nothing, and dropping more than there is empties the array.
TEST(QNTbyteArray, AppendAndDropTail) {
  QNTbyteArray a;
  a.append("hello", 5);
  a.append(nullptr, 3);
  a.append("!", 0);
  a.append(" world", 6);
  EXPECT_EQ(bytes(a), "hello world");
  a.dropTail(0);
  a.dropTail(6);
  EXPECT_EQ(bytes(a), "hello");
  a.dropTail(99);
  EXPECT_EQ(a.length(), 0);
}

TEST(QNTbyteArray, AppendOfOwnBytesSurvivesGrowing) {
  QNTbyteArray a;
  a.append("abc", 3);
  a.dropTail(0);
  // The length doubles from 3 to 192. The last step is the critical one: 96 + 96 exceeds the
  // capacity of 100, so the source lies in the very storage that is being replaced.
  for (int i = 0; i < 6; ++i) a.append(a.data(), a.length());  // 3 * 64 bytes: grows twice
  EXPECT_EQ(a.length(), 192);
  std::string expected;
  for (int i = 0; i < 64; ++i) expected += "abc";
  EXPECT_EQ(bytes(a), expected);
}

TEST(QNTbyteArray, ResizeTakesExactStorageWhenTooSmall) {
  QNTbyteArray a;
  a.append("abcd", 4);
  // Shrinking only lowers the length; the storage stays where it is.
  EXPECT_EQ(a.resize(2), a.data());
  EXPECT_EQ(a.capacity(), 100);
  EXPECT_EQ(bytes(a), "ab");
  a.resize(150);
  EXPECT_EQ(a.capacity(), 150);
  EXPECT_EQ(a.length(), 150);
  a.resize(-5);
  EXPECT_EQ(a.length(), 0);
  QNTbyteArray empty;
  EXPECT_EQ(empty.resize(0), nullptr);
}

TEST(QNTbyteArray, AssignCopiesExactlyEvenFromItself) {
  QNTbyteArray a;
  a.append("payload", 7);
  QNTbyteArray b;
  b.append("old", 3);
  b.assign(a);
  EXPECT_EQ(bytes(b), "payload");
  EXPECT_EQ(b.capacity(), 7);
  EXPECT_NE(b.data(), a.data());

  // Assigning an array to itself keeps the bytes but still cuts the capacity from 100 to the 7 in
  // use.
  a.assign(a);
  EXPECT_EQ(bytes(a), "payload");
  EXPECT_EQ(a.capacity(), 7);

  QNTbyteArray empty;
  // An empty source makes the target give up its storage as well.
  b.assign(empty);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(b.capacity(), 0);
}

TEST(QNTbyteArray, TakeAndReleaseHandOverTheStorage) {
  QNTbyteArray a;
  a.append("data", 4);
  const uint8_t* storage = a.data();
  QNTbyteArray b;
  b.append("x", 1);
  b.take(a);
  EXPECT_EQ(b.data(), storage);
  EXPECT_EQ(bytes(b), "data");
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(a.length(), 0);
  EXPECT_EQ(a.capacity(), 0);

  // Taking from itself must change nothing; clearing the source, as above, would lose the data.
  b.take(b);
  EXPECT_EQ(bytes(b), "data");

  uint8_t* released = b.release();
  EXPECT_EQ(released, storage);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.capacity(), 0);
  // After release the caller owns the storage and has to free it as an array.
  delete[] released;
}

}  // namespace
