// The process allocator object: one installed at a time, plain pass-through operations.
#include <cstring>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNTlinuxAlloc.h"

namespace {

TEST(QNTlinuxAlloc, FirstObjectStaysInChargeUntilDestroyed) {
  ASSERT_EQ(QNTlinuxAlloc::installed(), nullptr);
  {
    QNTlinuxAlloc first;
    EXPECT_TRUE(first.isInstalled());
    {
      // A later object does not take over, and its destructor must leave the first one installed.
      QNTlinuxAlloc second;
      EXPECT_FALSE(second.isInstalled());
      EXPECT_EQ(QNTlinuxAlloc::installed(), &first);
    }
    EXPECT_EQ(QNTlinuxAlloc::installed(), &first);
  }
  EXPECT_EQ(QNTlinuxAlloc::installed(), nullptr);
  QNTlinuxAlloc next;
  EXPECT_TRUE(next.isInstalled());
}

TEST(QNTlinuxAlloc, OperationsPassCallsToTheSystemAllocator) {
  QNTlinuxAlloc alloc;
  auto* p = static_cast<char*>(alloc.allocate(8));
  ASSERT_NE(p, nullptr);
  // Eight bytes are the seven letters and the terminator, so the text can be compared after the
  // block grows.
  std::memcpy(p, "abcdefg", 8);
  // The block may move, so the old pointer must not be used again.
  p = static_cast<char*>(alloc.reallocate(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abcdefg");
  alloc.release(p);
  alloc.release(nullptr);
}

}  // namespace
