// Mapped files, views and owned buffers.
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/memory/QNTmemfile.h"
#include "QNFTlib/memory/QNTmemjunk.h"
#include "QNFTlib/memory/QNTmemoryErrors.h"
#include "QNFTlib/memory/QNTmemwrap.h"
#include "support/UnitRoot.h"

namespace {

// A null pointer gives "", and so does a non-null pointer with size 0, so tests that must tell the
// two apart look at data() as well. The length is passed explicitly, which keeps zero bytes inside
// the contents.
std::string bytesOf(const QNTmemobase& m) {
  return m.data() == nullptr ? std::string()
                             : std::string(reinterpret_cast<const char*>(m.data()), m.size());
}

// How many lines of this process's memory map name the file.
int mappingsOf(const std::string& realPath) {
  std::ifstream maps("/proc/self/maps");
  int n = 0;
  for (std::string line; std::getline(maps, line);) {
    // The path is the last field of a maps line, so the line's end is compared. The size test
    // comes first because the subtraction would wrap on a line shorter than the path.
    if (line.size() >= realPath.size() &&
        line.compare(line.size() - realPath.size(), realPath.size(), realPath) == 0)
      ++n;
  }
  return n;
}

TEST(QNTmemfile, OpensRegularFilesOnly) {
  qntest::UnitRoot root;
  root.writeFile("/flash/conf/dovuvez.conf", "configuration bytes\n");
  root.writeFile("/tmp/empty", "");
  // The link's target opens by its own path in the first case, so refusing the link shows that the
  // path itself is judged, not what it leads to.
  ASSERT_EQ(symlink(root.real("/flash/conf/dovuvez.conf").c_str(), root.real("/tmp/link").c_str()),
            0);
  // A blocking read-only open of a FIFO waits for a writer, so an open that did not allow for this
  // would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(root.real("/tmp/fifo").c_str(), 0600), 0);
  struct Case {
    const char* path;
    int result;
    std::string bytes;
  };
  const Case cases[] = {
      {"/flash/conf/dovuvez.conf", 0, "configuration bytes\n"},
      {"/tmp/missing", kMemNoStatus, ""},
      {"/tmp", kMemNotRegularFile, ""},
      {"/tmp/link", kMemNotRegularFile, ""},
      {"/tmp/fifo", kMemNotRegularFile, ""},
      {"", kMemNoPath, ""},
      {nullptr, kMemNoPath, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path == nullptr ? "(null)" : c.path);
    QNTmemfile file;
    EXPECT_EQ(file.open(c.path), c.result);
    EXPECT_EQ(file.isOpen(), c.result == 0);
    EXPECT_EQ(bytesOf(file), c.bytes);
    EXPECT_EQ(file.size(), c.bytes.size());
    if (c.result != 0) {
      EXPECT_EQ(file.data(), nullptr);
    }
  }
  QNTmemfile empty;
  EXPECT_EQ(empty.open("/tmp/empty"), 0);
  EXPECT_EQ(empty.size(), 0u);
  // mmap refuses a length of 0, yet an empty file must count as open: size 0, a non-null pointer
  // and a readable zero byte behind it.
  ASSERT_NE(empty.data(), nullptr);
  EXPECT_EQ(empty.data()[0], 0);
  empty.close();
  EXPECT_EQ(empty.data(), nullptr);
}

TEST(QNTmemfile, ReopeningReleasesTheFirstMapping) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/a.bin", std::string(10000, 'a'));
  root.writeFile("/tmp/b.bin", std::string(5000, 'b'));
  const std::string a = root.real("/tmp/a.bin");
  const std::string b = root.real("/tmp/b.bin");
  {
    // The block ends while a.bin is mapped and without a close(), so the count after it shows that
    // the destructor unmaps.
    QNTmemfile file;
    ASSERT_EQ(file.open("/tmp/a.bin"), 0);
    EXPECT_EQ(mappingsOf(a), 1);
    ASSERT_EQ(file.open("/tmp/b.bin"), 0);
    EXPECT_EQ(mappingsOf(a), 0);
    EXPECT_EQ(mappingsOf(b), 1);
    EXPECT_EQ(bytesOf(file), std::string(5000, 'b'));
    // A failed open leaves the object closed, its old mapping released.
    EXPECT_EQ(file.open("/tmp/none"), kMemNoStatus);
    EXPECT_EQ(mappingsOf(b), 0);
    ASSERT_EQ(file.open("/tmp/a.bin"), 0);
  }
  EXPECT_EQ(mappingsOf(a), 0);
}

// The size is kept in 64 bits: a sparse file of 5 GiB maps with its whole size.
TEST(QNTmemfile, FilesBeyondFourGigabytes) {
  qntest::UnitRoot root;
  // This is 5368709123; cut to 32 bits it would be 1073741827, which the size check below would
  // catch.
  const uint64_t size = (uint64_t{5} << 30) + 3;
  const std::string path = root.real("/tmp/large.bin");
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // Extending the file leaves a hole that reads as zeros and takes almost no disk space. The three
  // bytes written next end exactly at the file's end, so the size stays as set.
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  ASSERT_EQ(pwrite(fd, "end", 3, static_cast<off_t>(size - 3)), 3);
  ::close(fd);
  QNTmemfile file;
  ASSERT_EQ(file.open("/tmp/large.bin"), 0);
  EXPECT_EQ(file.size(), size);
  EXPECT_EQ(std::memcmp(file.data() + size - 3, "end", 3), 0);
  EXPECT_EQ(file.data()[uint64_t{1} << 32], 0);
}

TEST(QNTmemwrap, Views) {
  const char text[] = "view text";
  // The table below keeps owned.data(), so this buffer must not be resized or reassigned before
  // the loop is done.
  QNTmemjunk owned(4);
  owned.fill('o');
  struct Case {
    const char* name;
    QNTmemwrap view;
    const void* data;
    uint64_t size;
  };
  // A view of no bytes has a null pointer even when a valid one was given. The length of a text
  // leaves out its terminator: "view text" gives 9.
  const Case cases[] = {
      {"block", QNTmemwrap(text, 4), text, 4},
      {"null block", QNTmemwrap(nullptr, 10), nullptr, 0},
      {"empty block", QNTmemwrap(text, 0), nullptr, 0},
      {"text", QNTmemwrap(text), text, 9},
      {"empty text", QNTmemwrap(""), nullptr, 0},
      {"null text", QNTmemwrap(static_cast<const char*>(nullptr)), nullptr, 0},
      {"object", QNTmemwrap(owned), owned.data(), 4},
      {"empty object", QNTmemwrap(QNTmemjunk()), nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<const void*>(c.view.data()), c.data);
    EXPECT_EQ(c.view.size(), c.size);
  }
  QNTmemwrap view;
  view.assign(text);
  EXPECT_EQ(bytesOf(view), "view text");
  view.assign(owned);
  EXPECT_EQ(bytesOf(view), "oooo");
  view.assign(text + 5, 4);
  EXPECT_EQ(bytesOf(view), "text");
  view.assign(nullptr, 3);
  EXPECT_EQ(view.size(), 0u);
}

TEST(QNTmemjunk, OwnedBuffers) {
  QNTmemjunk none;
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.data(), nullptr);
  none.fill(1);

  QNTmemjunk junk(8);
  ASSERT_NE(junk.data(), nullptr);
  EXPECT_EQ(junk.size(), 8u);
  junk.fill('x');
  EXPECT_EQ(bytesOf(junk), "xxxxxxxx");
  std::memcpy(junk.bytes(), "abcdefgh", 8);
  struct Case {
    uint64_t size;
    bool keep;
    int result;
    std::string prefix;  // what the new buffer starts with
  };
  // The cases run in order on one buffer. Shrinking 8 to 4 keeps "abcd", growing to 6 keeps those
  // four, 0 releases the memory, and 3 then has nothing to keep.
  const Case cases[] = {
      {4, true, 1, "abcd"},
      {6, true, 1, "abcd"},
      {0, true, 0, ""},
      {3, true, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(junk.resize(c.size, c.keep), c.result);
    EXPECT_EQ(junk.size(), c.size);
    // Only the kept part is compared; after growing from 4 to 6 the last two bytes are left open.
    EXPECT_EQ(bytesOf(junk).substr(0, c.prefix.size()), c.prefix);
    EXPECT_EQ(junk.data() == nullptr, c.size == 0);
  }

  QNTmemjunk copy;
  copy.assign("text");
  // Assigning a text copies its terminator too, so 4 characters give 5 bytes; assigning a view
  // copies just the view's bytes.
  EXPECT_EQ(copy.size(), 5u);
  EXPECT_EQ(bytesOf(copy), std::string("text\0", 5));
  QNTmemwrap view("other bytes");
  copy.assign(view);
  EXPECT_EQ(bytesOf(copy), "other bytes");
  EXPECT_NE(copy.data(), view.data());
  // Source and target are the same memory here, so releasing the old buffer before copying would
  // lose the bytes.
  copy.assign(copy);  // a copy of itself
  EXPECT_EQ(bytesOf(copy), "other bytes");
  copy.assign(QNTmemwrap());
  EXPECT_EQ(copy.size(), 0u);
  copy.assign("x");
  copy.assign(static_cast<const char*>(nullptr));
  EXPECT_EQ(copy.data(), nullptr);
}

}  // namespace
