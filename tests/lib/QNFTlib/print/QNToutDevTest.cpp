// The standard-output device: CR-LF mode checked byte for byte with od -c on a file
// stream, the count, reversed texts and flushing.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNToutDev.h"
#include "support/UnitRoot.h"

namespace {

// What od -c shows of the bytes the device wrote.
std::string written(void (*write)(QNToutDev&), uint32_t* count = nullptr) {
  qntest::UnitRoot root;
  const std::string path = root.real("/tmp/out");
  FILE* f = std::fopen(path.c_str(), "wb");
  QNToutDev dev(f);
  write(dev);
  if (count != nullptr) *count = dev.count();
  // Closing the stream pushes its buffered bytes into the file; od would otherwise read too
  // little.
  std::fclose(f);
  int status = -1;
  const std::string od = qntest::commandOutput({"od", "-An", "-c", path}, &status);
  EXPECT_EQ(0, status);
  // od pads every character to four columns; one blank between them reads better.
  std::string out;
  // Each run of blanks and line ends in od's output becomes a single blank, with none at the
  // start. A blank written by the device itself would be lost here too, so the test texts contain
  // none.
  bool blank = true;
  for (char c : od) {
    if (c == ' ' || c == '\n') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// With CR-LF on, a LF gets a CR in front unless one stands directly before it, so "\r\n" is not
// doubled, while in "\rx\n" the earlier CR does not count. The count covers the bytes put out, not
// those passed in: "a\nb" counts 4.
TEST(QNToutDev, CrLfTable) {
  const struct {
    const char* what;
    void (*write)(QNToutDev&);
    const char* od;
    uint32_t count;
  } cases[] = {
      {"a LF b, CR-LF on",
       [](QNToutDev& d) {
         d.setCrLf(true);
         (void)d.puts("a\nb");
       },
       "a \\r \\n b", 4},
      {"a CR LF b, CR-LF on",
       [](QNToutDev& d) {
         d.setCrLf(true);
         (void)d.puts("a\r\nb");
       },
       "a \\r \\n b", 4},
      {"a LF b, CR-LF off", [](QNToutDev& d) { (void)d.puts("a\nb"); }, "a \\n b", 3},
      {"LF LF, CR-LF on",
       [](QNToutDev& d) {
         d.setCrLf(true);
         (void)d.puts("\n\n");
       },
       "\\r \\n \\r \\n", 4},
      {"CR x LF, CR-LF on",
       [](QNToutDev& d) {
         d.setCrLf(true);
         (void)d.puts("\rx\n");
       },
       "\\r x \\r \\n", 4},
      {"block write",
       [](QNToutDev& d) {
         d.setCrLf(true);
         (void)d.write("1\n2", 3);
       },
       "1 \\r \\n 2", 4},
      {"reversed abc", [](QNToutDev& d) { (void)d.putsReversed("abc"); }, "c b a", 3},
      {"reversed empty", [](QNToutDev& d) { (void)d.putsReversed(""); }, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t count = 0;
    EXPECT_EQ(c.od, written(c.write, &count));
    EXPECT_EQ(c.count, count);
  }
}

TEST(QNToutDev, ResultsAndArguments) {
  qntest::UnitRoot root;
  FILE* f = std::fopen(root.real("/tmp/out").c_str(), "wb");
  QNToutDev dev(f);
  EXPECT_FALSE(dev.crLf());
  EXPECT_EQ(1, dev.putc('x'));
  EXPECT_EQ(0, dev.puts("yz"));
  EXPECT_EQ(0, dev.putsReversed("ab"));
  EXPECT_FALSE(dev.isFull());
  // Null data and a length of 0 are both reported as failures, and neither adds a byte to the file
  // content checked below.
  EXPECT_NE(0, dev.write(nullptr, 3));
  EXPECT_NE(0, dev.write("q", 0));
  EXPECT_EQ(0, dev.flush(false));
  // The stream is still open here, so the bytes can only be in the file because of the flush.
  EXPECT_EQ("xyzba", root.readFile("/tmp/out")) << "flushed to the file";
  std::fclose(f);
}

}  // namespace
