/*
 * Pins down how QNTfileout and QNTfilein behave on open modes, closed objects, end of file, long
 * lines and zero bytes, and how the QNTrecordIO helpers store strings and blocks through them.
 * Most tests create a UnitRoot, prepare a file below it, run the class under test and compare the
 * return codes and the resulting content. Writers often sit in an inner block, so that their
 * destructor closes the file before it is read back. The return codes differ from method to
 * method, so callers cannot test them all alike.
 */
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/files/QNTfileErrors.h"
#include "QNFTlib/files/QNTfilein.h"
#include "QNFTlib/files/QNTfileout.h"
#include "QNFTlib/files/QNTrecordIO.h"
#include "QNFTlib/print/QNTastrdevext.h"
#include "QNFTlib/strings/QNTastr.h"
#include "support/UnitRoot.h"

namespace {

using namespace QNNfileError;

constexpr const char* kFile = "/flash/conf/test.txt";

TEST(QNTfileout, MustExistOnMissingFileStaysClosed) {
  qntest::UnitRoot root;
  QNTfileout out(kFile, QNTfileout::kMustExist);
  EXPECT_FALSE(out.isOpen());
  // Two constants share this name: the qualified one is the open mode, the plain one the error
  // code from QNNfileError. The constructor cannot return a code, which is why isOpen is checked
  // above.
  EXPECT_EQ(out.open(kFile, QNTfileout::kMustExist), kMustExist);
  struct stat st;
  // A failing stat shows that the refused open did not create the file.
  EXPECT_NE(stat(root.real(kFile).c_str(), &st), 0);
}

TEST(QNTfileout, MustNotExistLeavesAnExistingFileUnchanged) {
  qntest::UnitRoot root;
  root.writeFile(kFile, "keep");
  QNTfileout out;
  EXPECT_EQ(out.open(kFile, QNTfileout::kMustNotExist), kMustNotExist);
  EXPECT_EQ(root.readFile(kFile), "keep");
}

TEST(QNTfileout, MustNotExistRefusesASymbolicLinkToAMissingFile) {
  // The exclusive create never follows a link planted in the file's place.
  qntest::UnitRoot root;
  ASSERT_EQ(symlink(root.real("/flash/conf/elsewhere").c_str(), root.real(kFile).c_str()), 0);
  QNTfileout out;
  EXPECT_EQ(out.open(kFile, QNTfileout::kMustNotExist), kMustNotExist);
  struct stat st;
  EXPECT_NE(stat(root.real("/flash/conf/elsewhere").c_str(), &st), 0);
}

TEST(QNTfileout, AppendKeepsAndTruncateEmpties) {
  qntest::UnitRoot root;
  root.writeFile(kFile, "abc");
  {
    QNTfileout out(kFile, QNTfileout::kAppend);
    EXPECT_EQ(out.puts("def"), 0);
  }
  EXPECT_EQ(root.readFile(kFile), "abcdef");
  {
    // Mode 0 empties an existing file, so "abcdef" is gone and "x" is all that remains.
    QNTfileout out(kFile, 0);
    EXPECT_EQ(out.puts("x"), 0);
  }
  EXPECT_EQ(root.readFile(kFile), "x");
}

TEST(QNTfileout, SizeKeepsTheWritePosition) {
  qntest::UnitRoot root;
  QNTfileout out(kFile, 0);
  ASSERT_EQ(out.puts("hello"), 0);
  EXPECT_EQ(out.size(), 5);
  EXPECT_EQ(out.tell(), 5);
  // The second text must follow the first. If size moved the position and did not restore it, the
  // content would be damaged here.
  ASSERT_EQ(out.puts(" world"), 0);
  out.close();
  EXPECT_EQ(root.readFile(kFile), "hello world");
}

TEST(QNTfileout, ClosedDeviceCodes) {
  QNTfileout out;
  // On a closed output putc returns 0, write returns kNotOpen and the calls down to size return
  // -1. Of these, write alone names the reason.
  EXPECT_EQ(out.putc('a'), 0);
  EXPECT_EQ(out.write("a", 1), kNotOpen);
  EXPECT_EQ(out.puts("a"), -1);
  EXPECT_EQ(out.flush(false), -1);
  EXPECT_EQ(out.tell(), -1);
  EXPECT_EQ(out.seek(0), -1);
  EXPECT_EQ(out.size(), -1);
  EXPECT_EQ(out.open(nullptr, 0), kBadArgument);
  EXPECT_EQ(out.open("", 0), kBadArgument);
}

TEST(QNTfileout, FullDeviceFailsOnFlush) {
  // On Linux this device accepts an open but fails writes with "no space left". It shows that a 0
  // from write does not mean the data is stored, so a caller has to check flush as well.
  QNTfileout out("/dev/full", 0);
  ASSERT_TRUE(out.isOpen());
  EXPECT_EQ(out.write("abc", 3), 0);  // still in the stream's buffer
  EXPECT_NE(out.flush(false), 0);
}

TEST(QNTfileout, PutsReversedAndCopyFrom) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/src", std::string(25000, 'q') + "end");
  {
    QNTfileout out(kFile, 0);
    EXPECT_EQ(out.putsReversed("abc"), 0);
    QNTfilein in("/tmp/src");
    EXPECT_EQ(out.copyFrom(in, 10), 10);
    // A count of -1 copies up to the end and returns the number of bytes. The input keeps its
    // position between the calls: 25003 - 10 = 24993.
    EXPECT_EQ(out.copyFrom(in, -1), 24993);
  }
  EXPECT_EQ(root.readFile(kFile), "cba" + std::string(25000, 'q') + "end");
}

TEST(QNTfilein, SizesBeyondTwoGigabytes) {
  qntest::UnitRoot root;
  root.writeFile(kFile, "");
  // The cast comes before the shift because 5 << 30 does not fit into a 32-bit int. truncate makes
  // a sparse file, so the test does not write five gigabytes.
  const int64_t big = (int64_t{5} << 30) + 3;
  ASSERT_EQ(truncate(root.real(kFile).c_str(), big), 0);
  QNTfilein in(kFile);
  EXPECT_EQ(in.size(), big);
  EXPECT_EQ(in.seek(big - 1), 0);
  EXPECT_EQ(in.tell(), big - 1);
  QNTfileout out(kFile, QNTfileout::kAppend);
  EXPECT_EQ(out.size64(), big);
  // size returns an int and reports -2 when the length does not fit, while size64 gives the real
  // value. The -2 is distinct from the -1 of a closed file.
  EXPECT_EQ(out.size(), -2);
}

TEST(QNTfilein, MissingFile) {
  qntest::UnitRoot root;
  QNTfilein in;
  EXPECT_EQ(in.open("/flash/conf/none"), kCannotOpen);
  EXPECT_EQ(in.size(), -1);
  EXPECT_TRUE(in.eof());
  char buf[4];
  // After the failed open the object stays closed, and the calls answer differently: read gives
  // kMustExist, getc gives kNotOpen and readLine gives null.
  EXPECT_EQ(in.read(buf, 4), kMustExist);
  EXPECT_EQ(in.getc(), kNotOpen);
  EXPECT_EQ(in.readLine(), nullptr);
}

TEST(QNTfilein, ByteAccessAndPositions) {
  qntest::UnitRoot root;
  root.writeFile(kFile, "xyz");
  QNTfilein in(kFile);
  EXPECT_EQ(in.size(), 3);
  EXPECT_EQ(in.peek(), 'x');
  EXPECT_EQ(in.getc(), 'x');
  // peek left the position at 0 and getc moved it to 1, so one relative step leads to 2, the 'z'.
  EXPECT_EQ(in.seekRelative(1), 0);
  EXPECT_EQ(in.tell(), 2);
  EXPECT_EQ(in.getc(), 'z');
  // At the end of the file getc returns -1, peek returns kReadError and read returns kEndOfInput,
  // so one test for the end does not fit all three.
  EXPECT_EQ(in.getc(), -1);
  EXPECT_EQ(in.peek(), kReadError);
  EXPECT_TRUE(in.atEnd());
  char buf[4];
  EXPECT_EQ(in.read(buf, 4), kEndOfInput);
}

// Lines of exactly these lengths, each followed by what ends it.
struct LineCase {
  const char* name;
  int length;
  const char* ending;
  bool readable;
};

// GoogleTest finds this function by its name and the type's namespace and then prints the case
// name instead of raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineLimits : public testing::TestWithParam<LineCase> {};

TEST_P(LineLimits, ReadsOrGivesUp) {
  const LineCase& c = GetParam();
  qntest::UnitRoot root;
  const std::string line(static_cast<size_t>(c.length), 'k');
  root.writeFile(kFile, line + c.ending + "next\n");
  QNTfilein in(kFile);
  const char* got = in.readLine();
  // A line that is too long gives null, just like the end of the file. The test does not check
  // where reading would continue afterwards.
  if (!c.readable) {
    EXPECT_EQ(got, nullptr);
    return;
  }
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), line);
  const char* next = in.readLine();
  ASSERT_NE(next, nullptr);
  // Getting "next" whole proves that the line end, including a carriage return, was consumed with
  // the long line.
  EXPECT_STREQ(next, "next");
  EXPECT_EQ(in.readLine(), nullptr);
}

// The lengths sit at limits: 999 and 1999 characters fill 1000 and 2000 bytes together with the
// terminating zero. 102398 characters is the longest line that can be read, and one more fails.
INSTANTIATE_TEST_SUITE_P(
    QNTfilein, LineLimits,
    testing::Values(LineCase{"Short", 3, "\n", true}, LineCase{"Fills1000", 999, "\n", true},
                    LineCase{"Fills2000", 1999, "\n", true},
                    LineCase{"Longest", 102398, "\n", true},
                    LineCase{"OneTooLong", 102399, "\n", false}, LineCase{"CrLf", 3, "\r\n", true}),
    [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST(QNTfilein, LastLineWithoutLineEnd) {
  // A last line without a line end must still be returned, also at the lengths that fill 1000 and
  // 2000 bytes, and null comes after it.
  for (int length : {3, 999, 1999}) {
    SCOPED_TRACE(length);
    qntest::UnitRoot root;
    root.writeFile(kFile, "first\n" + std::string(static_cast<size_t>(length), 'e'));
    QNTfilein in(kFile);
    EXPECT_STREQ(in.readLine(), "first");
    const char* last = in.readLine();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last), std::string(static_cast<size_t>(length), 'e'));
    EXPECT_EQ(in.readLine(), nullptr);
  }
}

TEST(QNTfilein, RawLineKeepsCarriageReturn) {
  qntest::UnitRoot root;
  root.writeFile(kFile, "abc\r\nabc\r\n");
  QNTfilein in(kFile);
  EXPECT_STREQ(in.readLineRaw(), "abc\r");
  EXPECT_STREQ(in.readLine(), "abc");
}

TEST(QNTfilein, NulInsideALineDoesNotMergeLines) {
  qntest::UnitRoot root;
  root.writeFile(kFile, std::string("ab\0cd\nef\n", 9));
  QNTfilein in(kFile);
  // The caller sees a C string and so just "ab". The rest of that line, "cd", must be consumed and
  // not appear at the start of the next one.
  EXPECT_STREQ(in.readLine(), "ab");
  EXPECT_STREQ(in.readLine(), "ef");
}

TEST(QNTfilein, GetsLimits) {
  qntest::UnitRoot root;
  root.writeFile(kFile, "sixsix\nend");
  QNTfilein in(kFile);
  char buf[8] = "zz";
  // A size of 1 has room for the terminating zero alone and is refused, but the buffer is still
  // emptied, so the old "zz" cannot be mistaken for input.
  EXPECT_EQ(in.gets(buf, 1), kBadArgument);
  EXPECT_STREQ(buf, "");
  // The size includes the terminating zero, so 4 yields three characters. The other half of the
  // line stays in the file for the next call.
  EXPECT_EQ(in.gets(buf, 4), 3);
  EXPECT_STREQ(buf, "six");
  EXPECT_EQ(in.gets(buf, 8), 3);
  EXPECT_STREQ(buf, "six");
  EXPECT_EQ(in.gets(buf, 8), -1);  // the last line ends at the end of the file
  EXPECT_STREQ(buf, "end");
}

TEST(QNTfilein, ReadAllWholeFileInPieces) {
  qntest::UnitRoot root;
  std::string content;
  for (int i = 0; i < 300; ++i) content += "line " + std::to_string(i) + "\n";
  root.writeFile(kFile, content);
  QNTfilein in(kFile);
  QNTastr s("old");
  // The old text must be replaced, not extended.
  EXPECT_EQ(in.readAll(s), 0);
  EXPECT_EQ(std::string(s.text()), content);
}

TEST(QNTfilein, ReadAllStopsAtTheFirstNul) {
  for (size_t at : {size_t{10}, size_t{499}, size_t{500}, size_t{777}}) {
    SCOPED_TRACE(at);
    qntest::UnitRoot root;
    std::string content(1200, 'a');
    content[at] = '\0';
    root.writeFile(kFile, content);
    QNTfilein in(kFile);
    QNTastr s;
    EXPECT_EQ(in.readAll(s), kNulByte);
    // The text before the zero byte is kept although an error is returned. The neighbouring
    // positions 499 and 500 would show a loss or a repeat of one character there.
    EXPECT_EQ(s.length(), static_cast<int>(at));
  }
}

TEST(QNTfilein, ReadAllAlloc) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/empty", "");
  root.writeFile(kFile, std::string("a\0b", 3));
  // Starts at a value that no call here returns, so the 0 below must have been written by
  // readAllAlloc.
  int64_t result = 99;
  QNTfilein empty("/tmp/empty");
  // Null alone does not mean failure: an empty file gives null with result 0, a closed one null
  // with kNotOpen. The caller must look at result.
  EXPECT_EQ(empty.readAllAlloc(&result), nullptr);
  EXPECT_EQ(result, 0);
  QNTfilein in(kFile);
  char* data = in.readAllAlloc(&result);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(std::string(data, 3), std::string("a\0b", 3));
  // The block belongs to the caller and has to be released with delete[]. Its length is in result,
  // since the data may contain zero bytes.
  delete[] data;
  QNTfilein closed;
  EXPECT_EQ(closed.readAllAlloc(&result), nullptr);
  EXPECT_EQ(result, kNotOpen);
}

TEST(QNTfilein, CopyToDevice) {
  qntest::UnitRoot root;
  const std::string content(250000, 'c');
  root.writeFile(kFile, content);
  QNTfilein in(kFile);
  QNTastr text;
  QNTastrdevext dev(&text);
  EXPECT_EQ(in.copyTo(dev, 5), 5);
  // With -1 the rest is copied and 0 returned, not the byte count. copyFrom on the output side
  // does return the count.
  EXPECT_EQ(in.copyTo(dev, -1), 0);
  EXPECT_EQ(text.length(), 250000);
}

TEST(QNTrecordIO, StringsAndBlocksRoundTrip) {
  qntest::UnitRoot root;
  {
    QNTfileout file(kFile, 0);
    QNTout* dev = &file;
    const uint8_t block[3] = {1, 2, 3};
    // The put helpers return the device, so calls nest and the innermost one writes first: "name",
    // then "second", then the block from its last byte to its first.
    putReversed(QNFputStringZ(putStringZ(dev, "name"), QNTastrc("second")),
                {const_cast<uint8_t*>(block), 3});
    putStringZ(dev, nullptr);
  }
  // A null string is stored as its terminator alone. The explicit length 16 = 5 + 7 + 3 + 1 keeps
  // the zero bytes in the expected value.
  EXPECT_EQ(root.readFile(kFile), std::string("name\0second\0\3\2\1\0", 16));
  QNTfilein in(kFile);
  QNTastr a, b;
  uint8_t back[3] = {};
  getReversed(QNFgetStringZ(QNFgetStringZ(in, a), b), {back, 3});
  EXPECT_STREQ(a.text(), "name");
  EXPECT_STREQ(b.text(), "second");
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[2], 3);
}

TEST(QNTrecordIO, ShortFieldIsZeroFilled) {
  qntest::UnitRoot root;
  root.writeFile(kFile, "abc");
  QNTfilein in(kFile);
  char buffer[9];
  QNTtextField field;
  initField(field, buffer, 8);
  // Fills the field after initField, so the zeros found behind "abc" must come from getField. The
  // ninth byte of the buffer lies outside the eight of the field.
  std::memset(buffer, 'x', 8);
  getField(in, field);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[7], '\0');
}

}  // namespace
