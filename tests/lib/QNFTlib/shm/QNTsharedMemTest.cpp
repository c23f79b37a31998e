// Shared-memory segments between two processes. Each test runs in a private IPC
// namespace when the system allows one, and uses keys of its own process otherwise;
// it removes every segment it made.
#include <cstring>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/shm/QNTsharedMem.h"
#include "QNFTlib/shm/QNTshmErrors.h"

namespace {

class SharedMemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unshare(CLONE_NEWIPC);
    key_ = 0x51000000 | (getpid() & 0xFFFF) << 4;
  }
  void TearDown() override {
    for (int k = key_; k < key_ + 4; ++k) {
      const int id = shmget(k, 0, 0);
      if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    }
  }
  bool exists(int key) const { return shmget(key, 0, 0) >= 0; }
  int mode(int key) const {
    shmid_ds info{};
    shmctl(shmget(key, 0, 0), IPC_STAT, &info);
    return info.shm_perm.mode & 0777;
  }
  // Runs body in a child process; its exit status (0 for success).
  static int inChild(void (*body)(int key), int key) {
    const pid_t pid = fork();
    if (pid == 0) {
      body(key);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int key_ = 0;
};

TEST_F(SharedMemTest, SizeZeroIsRefused) {
  QNTsharedMem shm;
  EXPECT_EQ(shm.open(key_, 0), kShmZeroSize);
  EXPECT_EQ(shm.address, nullptr);
  QNTsharedMem constructed(key_, 0);
  EXPECT_EQ(constructed.address, nullptr);
  EXPECT_FALSE(exists(key_));
}

TEST_F(SharedMemTest, TheFirstOpenerCreatesWithMode0666AndRemovesOnClose) {
  QNTsharedMem shm;
  ASSERT_EQ(shm.open(key_, 4096), 0);
  EXPECT_TRUE(shm.created());
  EXPECT_NE(shm.address, nullptr);
  EXPECT_EQ(shm.size, 4096u);
  EXPECT_EQ(mode(key_), 0666);
  EXPECT_EQ(shm.close(), 0);
  EXPECT_EQ(shm.address, nullptr);
  EXPECT_EQ(shm.size, 0u);
  EXPECT_EQ(shm.id(), -1);
  EXPECT_FALSE(exists(key_));
  EXPECT_EQ(shm.close(), 0);
}

// The child attaches what the parent created, writes into it and leaves; the
// segment and what it wrote stay.
TEST_F(SharedMemTest, ASecondProcessAttachesWithoutBecomingTheRemover) {
  QNTsharedMem shm(key_, 64);
  ASSERT_NE(shm.address, nullptr);
  const int status = inChild(
      [](int key) {
        QNTsharedMem other;
        if (other.open(key, 64) != 0 || other.created()) _exit(1);
        std::memcpy(other.address, "from the child", 15);
      },
      key_);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(exists(key_));
  EXPECT_STREQ(static_cast<const char*>(shm.address), "from the child");
}

// A creator that dies without closing leaves its segment behind; the next opener
// attaches it, and closing leaves it in the system.
TEST_F(SharedMemTest, ASegmentLeftBehindIsAttachedAndKept) {
  const int status = inChild(
      [](int key) {
        const int id = shmget(key, 128, IPC_CREAT | IPC_EXCL | 0666);
        if (id < 0) _exit(1);
        void* mem = shmat(id, nullptr, 0);
        std::memcpy(mem, "left behind", 12);
      },
      key_);
  ASSERT_EQ(status, 0);
  QNTsharedMem shm;
  ASSERT_EQ(shm.open(key_, 128), 0);
  EXPECT_FALSE(shm.created());
  EXPECT_STREQ(static_cast<const char*>(shm.address), "left behind");
  EXPECT_EQ(shm.close(), 0);
  EXPECT_TRUE(exists(key_));
}

TEST_F(SharedMemTest, AnExistingSegmentSmallerThanAskedIsNotFound) {
  QNTsharedMem small(key_, 16);
  ASSERT_NE(small.address, nullptr);
  QNTsharedMem big;
  EXPECT_EQ(big.open(key_, 4096), kShmNoSegment);
  EXPECT_EQ(big.address, nullptr);
  EXPECT_EQ(big.open(key_, 8), 0);
  EXPECT_FALSE(big.created());
}

TEST_F(SharedMemTest, OpeningAgainClosesTheSegmentHeldBefore) {
  QNTsharedMem shm(key_, 32);
  ASSERT_TRUE(shm.created());
  ASSERT_EQ(shm.open(key_ + 1, 32), 0);
  EXPECT_FALSE(exists(key_));
  EXPECT_TRUE(exists(key_ + 1));
  {
    QNTsharedMem scoped(key_ + 2, 32);
    EXPECT_TRUE(exists(key_ + 2));
  }
  EXPECT_FALSE(exists(key_ + 2));
}

}  // namespace
