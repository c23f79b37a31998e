// The mapped file in temporary files: the modes, the sizing, a zero length, clear, read
// and write, and the state after each kind of failure.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/tracestore/server/CMappedFile.h"

namespace {

class MappedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mappedXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override { (void)std::system(("rm -rf " + dir_).c_str()); }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  static off_t sizeOf(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_size : -1;
  }
  std::string dir_;
};

TEST_F(MappedFileTest, StartsEmpty) {
  CMappedFile file;
  EXPECT_EQ(-1, file.fd());
  EXPECT_EQ(0u, file.length());
  EXPECT_EQ(nullptr, file.address());
}

TEST_F(MappedFileTest, WritingModesCreateTheFileAtItsLength) {
  for (const char* mode : {"w", "wr", "rw"}) {
    const std::string p = path(mode);
    {
      // An older, longer content is truncated.
      const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0600);
      ASSERT_EQ(10000, ::write(fd, std::string(10000, 'a').data(), 10000));
      ::close(fd);
    }
    CMappedFile file;
    auto* bytes = static_cast<char*>(file.open(p.c_str(), mode, 4096));
    ASSERT_NE(nullptr, bytes) << mode;
    EXPECT_EQ(4096, sizeOf(p)) << mode;
    EXPECT_EQ(4096u, file.length());
    std::memcpy(bytes, "mapped", 6);
    file.close();
    EXPECT_EQ(-1, file.fd());
    EXPECT_EQ(nullptr, file.address());
    CMappedFile reader;
    const auto* back = static_cast<const char*>(reader.open(p.c_str(), "r", 4096));
    ASSERT_NE(nullptr, back) << mode;
    EXPECT_EQ(0, std::memcmp(back, "mapped", 6)) << mode;
    EXPECT_EQ(0, back[4095]);
  }
  struct stat st {};
  umask(022);
  CMappedFile file;
  ASSERT_NE(nullptr, file.open(path("perm").c_str(), "w", 16));
  ASSERT_EQ(0, stat(path("perm").c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 0777);
}

TEST_F(MappedFileTest, ReadingLeavesTheFileAsItIs) {
  const std::string p = path("read");
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_EQ(5, ::write(fd, "hello", 5));
  ::close(fd);
  CMappedFile file;
  const auto* bytes = static_cast<const char*>(file.open(p.c_str(), "r", 5));
  ASSERT_NE(nullptr, bytes);
  EXPECT_EQ(0, std::memcmp(bytes, "hello", 5));
  EXPECT_EQ(5, sizeOf(p));
  char got[5]{};
  EXPECT_EQ(5, file.read(got, 5));
  EXPECT_EQ(0, std::memcmp(got, "hello", 5));
}

TEST_F(MappedFileTest, AnotherModeMapsTheHeldDescriptorAgainWithTheStoredLength) {
  const std::string p = path("again");
  CMappedFile file;
  auto* bytes = static_cast<char*>(file.open(p.c_str(), "rw", 8192));
  ASSERT_NE(nullptr, bytes);
  bytes[100] = 'z';
  const int fd = file.fd();
  const auto* again = static_cast<const char*>(file.open(p.c_str(), "m", 0));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(fd, file.fd());
  EXPECT_EQ(8192u, file.length());
  EXPECT_EQ('z', again[100]);
}

TEST_F(MappedFileTest, ClearZeroesTheRegionAndWritePassesBlocks) {
  const std::string p = path("clear");
  CMappedFile file;
  auto* bytes = static_cast<char*>(file.open(p.c_str(), "rw", 64));
  ASSERT_NE(nullptr, bytes);
  std::memset(bytes, 'x', 64);
  file.clear();
  for (int i = 0; i < 64; ++i) ASSERT_EQ(0, bytes[i]) << i;
  // The descriptor stands at the start after the sizing: a write lands there.
  EXPECT_EQ(3, file.write("abc", 3));
  EXPECT_EQ(0, std::memcmp(bytes, "abc", 3));
}

TEST_F(MappedFileTest, FailuresReturnNoAddressAndCloseAsTheyShould) {
  struct Case {
    const char* name;
    std::string path;
    const char* mode;
    size_t length;
    bool descriptorKept;
  };
  const Case cases[] = {
      // open fails: nothing is held.
      {"missing folder", path("none/x"), "w", 16, false},
      {"missing file", path("absent"), "r", 16, false},
      // a zero length while writing: the sizing seek fails and the object closes.
      {"zero length", path("zero"), "w", 0, false},
      // sizing beyond the largest offset fails in the write or the seek.
      {"too long", path("long"), "w", static_cast<size_t>(1) << 62, false},
      // reading a zero-length file: the mapping fails, the descriptor stays.
      {"empty mapping", path("empty"), "r", 0, true},
  };
  ::close(::open(path("empty").c_str(), O_WRONLY | O_CREAT, 0600));
  for (const Case& c : cases) {
    CMappedFile file;
    EXPECT_EQ(nullptr, file.open(c.path.c_str(), c.mode, c.length)) << c.name;
    EXPECT_EQ(nullptr, file.address()) << c.name;
    EXPECT_EQ(c.descriptorKept, file.fd() > 0) << c.name;
    file.close();
    EXPECT_EQ(-1, file.fd()) << c.name;
    file.close();  // a second close does nothing
  }
}

}  // namespace
