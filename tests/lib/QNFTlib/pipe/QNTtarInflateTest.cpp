/*
 * Runs a tar decoder and a zlib inflater as stages of a pipe chain and compares what they deliver
 * with the results of the real tar and python3, which also make the input. Members are written
 * below a per-test root, archived, and sent through source, optional inflater, decoder and memory
 * sink. Stages are added in the order the data passes them, and the chain is then stepped while it
 * returns 0: 1 is its normal end, other values are error codes. The damaged inputs are changed in
 * memory, byte by byte, after the tools have written them.
 */
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/pipe/QNTpipeErrors.h"
#include "QNFTlib/pipe/QNTpipeFileSource.h"
#include "QNFTlib/pipe/QNTpipeMemDest.h"
#include "QNFTlib/pipe/QNTpiper.h"
#include "QNFTlib/pipe/QNTtarDecoderProc.h"
#include "QNFTlib/pipe/QNTzlibInflateProc.h"
#include "lib/QNFTlib/pipe/PipeTestSupport.h"
#include "support/UnitRoot.h"

namespace {

using qntest::BytesSource;
using qntest::runToEnd;

// A real tool as an argument list; it must succeed. Its standard output.
std::string run(const std::vector<std::string>& argv) {
  int status = -1;
  std::string out = qntest::commandOutput(argv, &status);
  EXPECT_EQ(status, 0) << argv.front();
  return out;
}

// A directory of member files under the test's root and the archives made of them.
class Members {
 public:
  // Keeps a reference, so the root must outlive this object. dir_ is the real path that outside
  // tools need, while writeFile takes the unit path of the same directory.
  explicit Members(const qntest::UnitRoot& root) : root_(root), dir_(root.real("/tmp/members")) {
    run({"mkdir", "-p", dir_});
  }
  void add(const std::string& name, const std::string& bytes) {
    root_.writeFile("/tmp/members/" + name, bytes);
    names_.push_back(name);
  }
  // Member data of pseudo-random bytes, made by python3 so the test does not model it.
  void addRandom(const std::string& name, int size) {
    // The size doubles as the seed, so a failing run can be repeated with the same bytes.
    root_.writeFile(
        "/tmp/members/" + name,
        run({"python3", "-c",
             "import random,sys; random.seed(" + std::to_string(size) +
                 "); sys.stdout.buffer.write(bytes(random.getrandbits(8) for _ in range(" +
                 std::to_string(size) + ")))"}));
    names_.push_back(name);
  }
  // tar with the given options over the members, written to the unit path.
  std::string tar(const std::string& options, const std::string& unitPath) const {
    std::vector<std::string> argv = {"tar"};
    std::istringstream words(options);
    for (std::string word; words >> word;) argv.push_back(word);
    // The archive path comes straight after the options, so these must end in f: "-czf" becomes
    // tar -czf <archive> -C <dir> <names>. With -C the members are stored by bare name, which is
    // what the extraction tests look up.
    argv.insert(argv.end(), {root_.real(unitPath), "-C", dir_});
    argv.insert(argv.end(), names_.begin(), names_.end());
    run(argv);
    return root_.real(unitPath);
  }
  // The bytes of a plain tar made with the options.
  std::string tarBytes(const std::string& options) const {
    tar(options + " -cf", "/tmp/plain.tar");
    return root_.readFile("/tmp/plain.tar");
  }

 private:
  const qntest::UnitRoot& root_;
  std::string dir_;
  std::vector<std::string> names_;
};

// A plain tar through source -> decoder -> memory.
struct TarChain {
  explicit TarChain(const std::string& bytes) : source(bytes) {
    piper.add(source);
    piper.add(decoder);
    piper.add(mem);
  }
  BytesSource source;
  QNTtarDecoderProc decoder;
  QNTpipeMemDest mem{10};
  // Declared last, so it is destroyed first, while the stages added to it still exist.
  QNTpiper piper{4096};
};

// The selected member of an archive through the chain source [-> inflate] -> tar -> memory.
struct Extract {
  int result = 0;
  std::string bytes;
  int headersSeen = 0;
};

Extract extractMember(QNTpipeProcessor& source, const char* member, bool gzip,
                      int pipeSize = 4096) {
  QNTzlibInflateProc inflate;
  QNTtarDecoderProc tar;
  QNTpipeMemDest mem(1000);
  QNTpiper piper(pipeSize);
  piper.add(source);
  if (gzip) {
    EXPECT_EQ(inflate.init(QNTzlibInflateProc::kGzip), 0);
    piper.add(inflate);
  }
  piper.add(tar);
  piper.add(mem);
  Extract e;
  // The step limit turns a chain that makes no progress into a failed result of 0 instead of a
  // hang.
  for (int i = 0; i < 1000000 && (e.result = piper.step()) == 0; ++i) {
    if (const uint8_t* h = tar.takeNewHeader()) {
      ++e.headersSeen;
      // The choice has to be made between the step that delivers a header and the next one.
      // Nothing here sets selected back to false, so the decoder must do that at the next member;
      // otherwise later members would be appended to the bytes.
      if (std::strcmp(QNTtarDecoderProc::memberName(h), member) == 0) tar.selected = true;
    }
  }
  e.bytes.assign(mem.buffer(), static_cast<size_t>(mem.length()));
  return e;
}

TEST(QNTtarDecoderProc, ExtractsWhatGnuTarExtracts) {
  qntest::UnitRoot root;
  Members members(root);
  // The sizes cover the block arithmetic: 37 needs padding, 512 fills its block exactly, 70001
  // spans 136 full blocks plus 369 bytes, and 0 has a header but no data.
  members.add("version.txt", std::string(37, 'v'));
  members.addRandom("exact.bin", 512);
  members.addRandom("data.bin", 70001);
  members.add("empty", "");
  const std::string archive = members.tar("-czf", "/tmp/a.tgz");
  for (const char* name : {"version.txt", "exact.bin", "data.bin", "empty"}) {
    SCOPED_TRACE(name);
    // A pipe of 256 bytes cannot hold a 512-byte header, so the decoder has to accept it in parts.
    for (int pipeSize : {256, 4096}) {
      QNTpipeFileSource source("/tmp/a.tgz");
      const Extract e = extractMember(source, name, true, pipeSize);
      EXPECT_EQ(e.result, 1);
      EXPECT_EQ(e.headersSeen, 4);
      EXPECT_EQ(e.bytes, run({"tar", "-xzOf", archive, name}));
    }
  }
}

TEST(QNTtarDecoderProc, ThirtySevenBytesArePaddedToTheirBlock) {
  qntest::UnitRoot root;
  Members members(root);
  members.add("version.txt", std::string(37, 'v'));
  // The stream stops right after the data, so the padding must be worked out from the size field,
  // 512 - 37 = 475, and not from bytes that follow.
  TarChain chain(members.tarBytes("").substr(0, 512 + 37));
  QNTtarDecoderProc& decoder = chain.decoder;
  QNTpiper& piper = chain.piper;
  ASSERT_EQ(piper.step(), 0);
  ASSERT_NE(decoder.takeNewHeader(), nullptr);
  EXPECT_EQ(decoder.takeNewHeader(), nullptr);
  EXPECT_EQ(decoder.memberSize(), 37u);
  EXPECT_EQ(decoder.padding(), 475u);
}

// A tar header block of the archive, changed by the test and given a fresh checksum.
class HeaderCase : public testing::Test {
 protected:
  void SetUp() override {
    Members members(root_);
    members.add("a.txt", "hello");
    header_ = members.tarBytes("--format=gnu").substr(0, 512);
  }
  void fixChecksum() {
    // The checksum is taken with its own eight bytes counted as blanks. The six octal digits and a
    // NUL then replace seven of them and the last blank stays. Six digits suffice, as 512 * 255 is
    // 377000 in octal.
    std::memset(&header_[148], ' ', 8);
    unsigned sum = 0;
    // Bytes count as unsigned, which matters for the case that puts 0x80 into the mode.
    for (unsigned char c : header_) sum += c;
    char text[8];
    std::snprintf(text, sizeof text, "%06o", sum);
    std::memcpy(&header_[148], text, 7);
  }
  int decode() {
    // The header gives a size of 5, so the first 512 zero bytes are read as the member's data and
    // padding, and the other 512 remain as a zero block behind it.
    TarChain chain(header_ + std::string(1024, '\0'));
    return runToEnd(chain.piper);
  }

  qntest::UnitRoot root_;
  std::string header_;
};

TEST_F(HeaderCase, AcceptedAsGnuTarWroteIt) { EXPECT_EQ(decode(), 1); }

TEST_F(HeaderCase, DamagedFieldsAreRefused) {
  struct Case {
    const char* name;
    // A negative offset selects the user name case, which overwrites a whole field instead of one
    // byte.
    int offset;
    char byte;
    bool fix;
    int expected;
  };
  const Case cases[] = {
      {"changed name byte", 1, 'X', false, QNNpipeError::kTarBadChecksum},
      {"digit 8 in the size", 124, '8', true, QNNpipeError::kTarNumberDigit},
      {"blank ending the size", 135, ' ', true, QNNpipeError::kTarNumberEnd},
      {"high byte starting the mode", 100, '\x80', true, QNNpipeError::kTarNumberHigh},
      {"unknown type flag", 156, 'x', true, QNNpipeError::kTarBadType},
      {"unterminated user name", -1, 0, true, QNNpipeError::kTarUnterminated},
  };
  const std::string original = header_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    header_ = original;
    if (c.offset >= 0) {
      header_[c.offset] = c.byte;
    } else {
      std::memset(&header_[265], 'u', 32);
    }
    // The checksum is renewed so that the damaged field itself decides the result; the first case
    // leaves it stale on purpose.
    if (c.fix) fixChecksum();
    EXPECT_EQ(decode(), c.expected);
  }
}

TEST_F(HeaderCase, ZeroBlockWithOneStrayByteIsNoEndMark) {
  header_ = std::string(512, '\0');
  // The first byte stays zero, so a decoder that tested just that byte would take this block for
  // the end and return 1.
  header_[1] = 'x';
  EXPECT_EQ(decode(), QNNpipeError::kTarBadHeader);
}

TEST_F(HeaderCase, PosixOwnerFieldsAreNotExamined) {
  Members members(root_);
  members.add("p.txt", "posix");
  header_ = members.tarBytes("--format=ustar").substr(0, 512);
  // The literal is split because "\000" would be read as a single NUL. The check makes sure tar
  // wrote the POSIX magic, since the same 32 bytes without a NUL are refused in the GNU header.
  ASSERT_EQ(std::memcmp(&header_[257],
                        "ustar\0"
                        "00",
                        8),
            0);
  std::memset(&header_[265], 'u', 32);
  fixChecksum();
  EXPECT_EQ(decode(), 1);
}

// Gzip streams written by python3's zlib and gzip modules, with the header fields chosen.
std::string pythonBytes(const std::string& program) {
  return run({"python3", "-c", "import sys,zlib,gzip,struct; " + program});
}

struct Inflated {
  int result = 0;
  std::string bytes;
  // Kept outside the chain so that finished() and size() can still be asked after the piper is
  // gone.
  QNTzlibInflateProc inflate;
};

void inflateAll(Inflated& r, const std::string& input, int piece = 1 << 30, int pipeSize = 4096) {
  BytesSource source(input, piece);
  QNTpipeMemDest mem(1000);
  QNTpiper piper(pipeSize);
  EXPECT_EQ(r.inflate.init(QNTzlibInflateProc::kGzip), 0);
  piper.add(source);
  piper.add(r.inflate);
  piper.add(mem);
  r.result = runToEnd(piper);
  r.bytes.assign(mem.buffer(), static_cast<size_t>(mem.length()));
}

// deflate data of "payload" with a gzip header of the given flags and fields.
std::string gzipWith(const std::string& flags, const std::string& fields) {
  // Both arguments are Python expressions. The fixed header is 10 bytes long, the optional fields
  // follow it, then raw deflate data (window bits -15, so zlib adds no wrapper) and the
  // little-endian CRC and length.
  return pythonBytes(
      "d=b'payload'*100; c=zlib.compressobj(9,8,-15); body=c.compress(d)+c.flush(); "
      "sys.stdout.buffer.write(b'\\x1f\\x8b\\x08'+bytes([" +
      flags + "])+b'\\0\\0\\0\\0\\0\\x03'+" + fields +
      "+body+struct.pack('<II',zlib.crc32(d),len(d)))");
}

TEST(QNTzlibInflateProc, SkipsOptionalHeaderFieldsHoweverTheyArrive) {
  const std::string payload = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "payload";
    return s;
  }();
  struct Case {
    const char* name;
    std::string stream;
  };
  // The extra field starts with its own two-byte length, low byte first. The name of 5000 bytes
  // cannot fit the 256-byte pipe, so it has to be skipped piece by piece.
  const Case cases[] = {
      {"no fields", gzipWith("0", "b''")},
      {"name", gzipWith("8", "b'image.bin\\0'")},
      {"extra of 4", gzipWith("4", "b'\\x04\\x00abcd'")},
      {"name longer than the pipe", gzipWith("8", "b'n'*5000+b'\\0'")},
      {"all fields", gzipWith("2|4|8|16", "b'\\x02\\x00xyname\\0comment\\0\\x12\\x34'")},
  };
  for (const Case& c : cases) {
    for (int piece : {1, 3, 1 << 30}) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
      Inflated r;
      inflateAll(r, c.stream, piece, 256);
      EXPECT_EQ(r.result, 1);
      EXPECT_EQ(r.bytes, payload);
      EXPECT_TRUE(r.inflate.finished());
      EXPECT_EQ(r.inflate.size(), 700);
    }
  }
}

TEST(QNTzlibInflateProc, RefusesBrokenStreams) {
  const std::string good = gzipWith("0", "b''");
  std::string badCrc = good;
  // The trailer is the last eight bytes, CRC first and then length. Flipping the lowest bit of the
  // length turns 700 into 701.
  badCrc[badCrc.size() - 8] ^= 1;
  std::string badLength = good;
  badLength[badLength.size() - 4] ^= 1;
  struct Case {
    const char* name;
    std::string stream;
    int expected;
  };
  // The corrupt case keeps the 10-byte header, and 0xff then announces block type 3, which deflate
  // reserves. Gzip permits several members in a row, but this stage reports whatever follows the
  // first one.
  const Case cases[] = {
      {"not gzip", "PK\x03\x04 this is something else", QNNpipeError::kInflateBadHeader},
      {"reserved flag", gzipWith("32", "b''"), QNNpipeError::kInflateBadHeader},
      {"two members", good + good, QNNpipeError::kInflateAfterEnd},
      {"trailer CRC differs", badCrc, QNNpipeError::kInflateBadCheck},
      {"trailer length differs", badLength, QNNpipeError::kInflateBadCheck},
      {"corrupt deflate data", good.substr(0, 10) + std::string(20, '\xff') + good.substr(30),
       QNNpipeError::kInflateError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inflated r;
    inflateAll(r, c.stream);
    EXPECT_EQ(r.result, c.expected);
  }
}

TEST(QNTzlibInflateProc, StreamCutShortEndsTheChainUnfinished) {
  const std::string good = gzipWith("8", "b'name\\0'");
  // The cuts fall in the fixed header, in the name after "na", halfway through the stream, and in
  // the trailer when all data has already been inflated.
  for (size_t cut : {size_t{5}, size_t{12}, good.size() / 2, good.size() - 3}) {
    SCOPED_TRACE(cut);
    Inflated r;
    inflateAll(r, good.substr(0, cut), 2);
    // The chain ends normally even on a truncated stream, so a caller has to ask finished() to
    // notice it.
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.inflate.finished());
    EXPECT_EQ(r.inflate.size(), -1);
  }
}

TEST(QNTzlibInflateProc, MeasuresWithoutForwarding) {
  const std::string stream =
      pythonBytes("sys.stdout.buffer.write(gzip.compress(bytes(range(256))*4096))");
  BytesSource source(stream);
  QNTzlibInflateProc inflate;
  QNTpipeMemDest mem(1000);
  ASSERT_EQ(inflate.init(QNTzlibInflateProc::kGzip), 0);
  // The output is counted, 256 * 4096 = 1048576 bytes, but none of it reaches the next stage.
  inflate.forward = false;
  QNTpiper piper(4096);
  piper.add(source);
  piper.add(inflate);
  piper.add(mem);
  EXPECT_EQ(runToEnd(piper), 1);
  EXPECT_EQ(inflate.size(), 1048576);
  EXPECT_EQ(inflate.inflated(), 1048576u);
  EXPECT_EQ(mem.length(), 0);
}

TEST(QNTzlibInflateProc, ZlibStreamAndInitErrors) {
  QNTzlibInflateProc inflate;
  BytesSource none("x");
  QNTpipeMemDest mem(10);
  {
    // The inner block ends this piper before inflate and mem are added to the second one.
    QNTpiper piper(256);
    piper.add(none);
    piper.add(inflate);
    piper.add(mem);
    EXPECT_EQ(piper.step(), QNNpipeError::kInflateNotInit);
  }
  EXPECT_EQ(inflate.init(7), QNNpipeError::kInflateBadMode);
  const std::string stream =
      pythonBytes("sys.stdout.buffer.write(zlib.compress(b'zlib stream '*50))");
  BytesSource source(stream);
  ASSERT_EQ(inflate.init(QNTzlibInflateProc::kZlib), 0);
  QNTpiper piper(256);
  piper.add(source);
  piper.add(inflate);
  piper.add(mem);
  EXPECT_EQ(runToEnd(piper), 1);
  EXPECT_TRUE(inflate.finished());
  // 12 characters times 50; the 10 passed to mem is therefore no upper limit.
  EXPECT_EQ(mem.length(), 600);
}

}  // namespace
