// The Serial3 record streams against an independent python3 struct model, both ways,
// and the streams' edge cases over files and memory.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/files/QNTreadSer3buf.h"
#include "QNFTlib/files/QNTreadSer3fil.h"
#include "QNFTlib/files/QNTserial3Errors.h"
#include "QNFTlib/files/QNTwriteSer3buf.h"
#include "QNFTlib/files/QNTwriteSer3fil.h"
#include "support/UnitRoot.h"

namespace {

namespace E = QNNserial3Error;

// The caller passes only the model's own arguments; the interpreter and the script go in front of
// them.
std::string model(std::vector<std::string> args) {
  args.insert(args.begin(), {"/usr/bin/python3", QN_SOURCE_DIR "/tests/support/serial3_model.py"});
  return qntest::commandOutput(args);
}

std::string le32(uint32_t v) {
  // Built by shifts, lowest byte first, so the expected bytes do not depend on the byte order of
  // the machine.
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  return std::string(b, 4);
}
std::string header(int32_t length, uint32_t tag) {
  // The length comes before the tag, 4 bytes each. The cast lets a test write a negative length:
  // -1 becomes four bytes of FF.
  return le32(static_cast<uint32_t>(length)) + le32(tag);
}

// "tag length hex" lines of every item a reader gives, then "end R" with its final result.
std::string readAll(QNTreadSerial3& in) {
  std::string out;
  for (;;) {
    uint32_t tag = 0;
    const int r = in.getItem(tag);
    // getItem returns 1 for an item, 0 at the end and a negative code on an error; the last two
    // both end the listing and stay visible in it.
    if (r != 1) return out + "end " + std::to_string(r) + "\n";
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    // Bounded by itemLength, because after a marker data() still holds the bytes of an earlier
    // item.
    for (int i = 0; i < in.itemLength(); ++i) {
      hex += kHex[in.data()[i] >> 4];
      hex += kHex[in.data()[i] & 15];
    }
    out += std::to_string(tag) + " " + std::to_string(in.itemLength()) + " " + hex + "\n";
  }
}

// Gives each test its own root, so the shared file name never meets items of another test.
class Serial3Test : public ::testing::Test {
 protected:
  qntest::UnitRoot root;
  const std::string file = "/tmp/items.s3";
};

TEST_F(Serial3Test, WrittenItemsReadByTheModel) {
  QNTwriteSer3fil out;
  ASSERT_EQ(out.open(file.c_str()), 0);
  EXPECT_EQ(out.putMarker(1), 0);
  EXPECT_EQ(out.putText(3, "abc"), 0);
  // A text is stored with its closing NUL, so a null text becomes an item of one byte and not a
  // marker, while "abc" takes 4 bytes.
  EXPECT_EQ(out.putText(4, nullptr), 0);
  EXPECT_EQ(out.putNumber(7, -2), 0);
  EXPECT_EQ(out.putItem(9, 5, nullptr), 0);  // no data: a marker
  EXPECT_EQ(out.putItem(10, -3, "xyz"), 0);  // negative length: a marker
  EXPECT_EQ(out.putItem(0xFFFFFFFFu, 2, "\x01\x02"), 0);
  // The model is a separate process that reads the file, so the stream has to be closed first for
  // buffered bytes to arrive there.
  ASSERT_EQ(out.close(), 0);
  EXPECT_EQ(model({"dump", root.real(file)}),
            "1 0 \n3 4 61626300\n4 1 00\n7 4 feffffff\n9 0 \n10 0 \n4294967295 2 0102\n");
  // Seven headers of 8 bytes and 11 bytes of data make 67, so there is no padding and no end
  // record.
  EXPECT_EQ(root.readFile(file).size(), 7 * 8 + 4 + 1 + 4 + 2u);
}

TEST_F(Serial3Test, ModelItemsReadFromFileAndMemory) {
  model({"items", root.real(file),
         "[[1,\"m\"],[3,\"t\",\"name\"],[8,\"n\",305419896],[5,\"t\",\"\"],[2,\"m\"],[99,\"x\","
         "\"00ff\"]]"});
  // The number 305419896 is 0x12345678 and appears as 78563412, lowest byte first. The empty text
  // still has its NUL, and the raw item has none added.
  const std::string expected =
      "1 0 \n3 5 6e616d6500\n8 4 78563412\n5 1 00\n2 0 \n99 2 00ff\nend 0\n";
  QNTreadSer3fil in;
  ASSERT_EQ(in.open(file.c_str()), 0);
  EXPECT_EQ(readAll(in), expected);
  const std::string bytes = root.readFile(file);
  QNTreadSer3buf mem(bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(readAll(mem), expected);
}

TEST_F(Serial3Test, MemoryWriterMatchesFileWriter) {
  QNTbyteArray bytes;
  QNTwriteSer3buf out(bytes);
  out.putMarker(1);
  out.putText(3, "abc");
  out.putNumber(7, 1);
  // The memory writer must give the bare record bytes with nothing around them: 8 for the marker,
  // 12 for the text and 12 for the number.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()), bytes.length()),
            header(0, 1) + header(4, 3) + std::string("abc\0", 4) + header(4, 7) + le32(1));
}

// The readers on the same bytes: what a file and a buffer give.
TEST_F(Serial3Test, EdgeCasesOfTheReaders) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string fromFile;
    std::string fromBuffer;
  };
  const std::string text = header(4, 3) + std::string("abc\0", 4);
  // The two readers differ only where fewer than 8 bytes are left for a header: the file reader
  // reports an error, the buffer reader a normal end. Data shorter than its announced length is an
  // error in both, whether 4 bytes are lacking or nearly 2 GiB, and a negative length has a code
  // of its own.
  const std::vector<Case> cases = {
      {"empty input", "", "end 0\n", "end 0\n"},
      {"5 bytes after the last item", text + "12345", "3 4 61626300\nend -4249\n",
       "3 4 61626300\nend 0\n"},
      {"length 10, 6 data bytes", header(10, 3) + "abcdef", "end -4249\n", "end -4249\n"},
      {"header cut short", header(0, 1).substr(0, 3), "end -4249\n", "end 0\n"},
      {"negative length", header(-1, 3) + "abcd", "end -4245\n", "end -4245\n"},
      {"length 2 GiB - 1", header(0x7FFFFFFF, 3) + "abcd", "end -4249\n", "end -4249\n"},
      {"a marker keeps the text's bytes", text + header(0, 2) + header(0, 1),
       "3 4 61626300\n2 0 \n1 0 \nend 0\n", "3 4 61626300\n2 0 \n1 0 \nend 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.writeFile(file, c.bytes);
    QNTreadSer3fil in;
    ASSERT_EQ(in.open(file.c_str()), 0);
    EXPECT_EQ(readAll(in), c.fromFile);
    QNTreadSer3buf mem(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(readAll(mem), c.fromBuffer);
  }
}

TEST_F(Serial3Test, MarkerLeavesTheItemBuffer) {
  const std::string bytes = header(4, 3) + std::string("abc\0", 4) + header(0, 2);
  QNTreadSer3buf in(bytes.data(), static_cast<int32_t>(bytes.size()));
  uint32_t tag = 0;
  ASSERT_EQ(in.getItem(tag), 1);
  ASSERT_EQ(in.getItem(tag), 1);
  EXPECT_EQ(tag, 2u);
  // The buffer still holds the 4 bytes of the text, although the current item is empty. Code that
  // used dataLength() here would take the old text for the marker's content.
  EXPECT_EQ(in.dataLength(), 4);
  EXPECT_EQ(std::memcmp(in.data(), "abc", 4), 0);
  EXPECT_EQ(in.itemLength(), 0);
  EXPECT_EQ(in.itemText(), "");
  int32_t v = 0;
  // Four bytes are in the buffer, just enough for a number, yet they are not this item's.
  EXPECT_FALSE(in.itemNumber(v));
  // The end leaves the tag as it was.
  EXPECT_EQ(in.getItem(tag), 0);
  EXPECT_EQ(tag, 2u);
}

TEST_F(Serial3Test, TextsAndNumbersStayInsideTheirItem) {
  // A text without NUL ends with its item; a number needs exactly 4 bytes.
  const std::string bytes = header(3, 3) + "abc" + header(4, 7) + le32(0x01020304) + header(2, 7) +
                            "xy" + header(6, 7) + "123456" + header(5, 4) +
                            std::string("a\0bc\0", 5);
  QNTreadSer3buf in(bytes.data(), static_cast<int32_t>(bytes.size()));
  uint32_t tag = 0;
  int32_t v = 0;
  ASSERT_EQ(in.getItem(tag), 1);
  // The header of the next item follows directly after these 3 bytes, so reading on to a NUL would
  // take in part of it.
  EXPECT_EQ(in.itemText(), "abc");
  ASSERT_EQ(in.getItem(tag), 1);
  EXPECT_TRUE(in.itemNumber(v));
  EXPECT_EQ(v, 0x01020304);
  ASSERT_EQ(in.getItem(tag), 1);
  // Two bytes are too few and the six of the next item too many; a longer item is not cut down to
  // a number.
  EXPECT_FALSE(in.itemNumber(v));
  ASSERT_EQ(in.getItem(tag), 1);
  EXPECT_FALSE(in.itemNumber(v));
  ASSERT_EQ(in.getItem(tag), 1);
  // The item has 5 bytes, but its text ends at the first NUL.
  EXPECT_EQ(in.itemText(), "a");
}

TEST_F(Serial3Test, ClosedAndUnopenableFileStreams) {
  QNTwriteSer3fil out;
  // An empty or null name returns 0 without opening anything, so only isOpen() tells whether there
  // is a stream; writing then gives kNotOpen.
  EXPECT_EQ(out.open(""), 0);
  EXPECT_FALSE(out.isOpen());
  EXPECT_EQ(out.open(nullptr), 0);
  EXPECT_EQ(out.write(1, "x"), E::kNotOpen);
  EXPECT_EQ(out.putText(3, "a"), E::kNotOpen);
  EXPECT_EQ(out.open("/no/such/folder/x"), E::kCannotCreate);
  EXPECT_FALSE(out.isOpen());

  QNTreadSer3fil in;
  EXPECT_EQ(in.open(""), 0);
  EXPECT_FALSE(in.isOpen());
  char b[8];
  EXPECT_EQ(in.read(8, b), E::kNotOpen);
  uint32_t tag = 0;
  // getItem passes on the stream's own error and does not report an empty stream.
  EXPECT_EQ(in.getItem(tag), E::kNotOpen);
  EXPECT_EQ(in.open("/tmp/missing"), E::kCannotOpen);
  EXPECT_FALSE(in.isOpen());
  // A folder opens but cannot be read: an error, not an empty stream.
  ASSERT_EQ(in.open("/tmp"), 0);
  EXPECT_EQ(in.getItem(tag), E::kReadError);
}

TEST_F(Serial3Test, ShortFileWriteIsReported) {
  QNTwriteSer3fil out;
  // /dev/full takes no byte; an item larger than the stream's buffer reaches it at once.
  QNTbyteArray big;
  // A small item could wait in the buffer and seem written; 65536 bytes make the failure show in
  // putItem itself.
  big.resize(1 << 16);
  std::memset(big.data(), 'a', big.length());
  if (out.open("/dev/full") != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(out.putItem(3, big.length(), big.data()), E::kShortWrite);
}

TEST_F(Serial3Test, BufferReaderRefusesNegativeCount) {
  const char bytes[8] = {};
  // The count is treated as empty. The eight zero bytes would otherwise form a complete header, a
  // marker with tag 0, and getItem would return 1.
  QNTreadSer3buf in(bytes, -5);
  uint32_t tag = 0;
  EXPECT_EQ(in.getItem(tag), 0);
}

}  // namespace
