/*
 * Checks on real descriptors that platform::UniqueFd closes what it owns when it is destroyed or
 * reset, that moves and release hand the descriptor on still open, and that both ends from
 * openPipe are marked to close on exec. The raw number is saved beforehand, because the emptied
 * owner can't supply it afterwards.
 */
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

#include "platform/base/UniqueFd.h"

namespace {

using platform::UniqueFd;

// F_GETFD fails on a number that is not open; one reused since would pass, so the tests ask right
// after the close.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesWhenItGoesAndWhenReset) {
  int raw = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    UniqueFd fd(raw);
    EXPECT_TRUE(fd.valid());
    EXPECT_EQ(raw, fd.get());
  }
  EXPECT_FALSE(isOpen(raw));

  UniqueFd fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
  raw = fd.get();
  fd.reset();
  EXPECT_FALSE(fd);
  EXPECT_FALSE(isOpen(raw));
}

TEST(UniqueFd, MovesOwnershipAndReleaseGivesItUp) {
  UniqueFd first(open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int raw = first.get();
  UniqueFd second(std::move(first));
  EXPECT_FALSE(first.valid());
  EXPECT_EQ(raw, second.get());
  UniqueFd third;
  third = std::move(second);
  EXPECT_EQ(raw, third.get());
  // From here the destructor closes nothing, hence the explicit close below.
  const int given = third.release();
  EXPECT_FALSE(third.valid());
  EXPECT_TRUE(isOpen(given));
  close(given);
}

TEST(UniqueFd, ClosingKeepsTheCallersErrno) {
  UniqueFd fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
  errno = ENOENT;
  fd.reset();
  EXPECT_EQ(ENOENT, errno);
}

TEST(UniqueFd, PipeEndsAreCloseOnExec) {
  UniqueFd readEnd, writeEnd;
  ASSERT_TRUE(platform::openPipe(readEnd, writeEnd));
  EXPECT_NE(0, fcntl(readEnd.get(), F_GETFD) & FD_CLOEXEC);
  EXPECT_NE(0, fcntl(writeEnd.get(), F_GETFD) & FD_CLOEXEC);
  ASSERT_EQ(1, write(writeEnd.get(), "x", 1));
  char c = 0;
  EXPECT_EQ(1, read(readEnd.get(), &c, 1));
  EXPECT_EQ('x', c);
}

}  // namespace
