/*
 * Drives small chains of pipe stages and checks the bytes that arrive, the codes returned and the
 * moment at which data is handed on. A chain is built by adding a source, any middle stages and a
 * destination to a QNTpiper in that order. Each step() then moves data along and returns 0 while
 * work remains, 1 at the end or the error code of a stage; runToEnd repeats it until it is not 0.
 * The stages are locals of the test, so their counters and buffers can be read after the run. The
 * single pipe between two stages is also tested alone, for its limits and its bookkeeping.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/pipe/QNTpipe.h"
#include "QNFTlib/pipe/QNTpipeBlockDest.h"
#include "QNFTlib/pipe/QNTpipeErrors.h"
#include "QNFTlib/pipe/QNTpipeFileDest.h"
#include "QNFTlib/pipe/QNTpipeFileSource.h"
#include "QNFTlib/pipe/QNTpipeMemDest.h"
#include "QNFTlib/pipe/QNTpiper.h"
#include "lib/QNFTlib/pipe/PipeTestSupport.h"
#include "support/UnitRoot.h"

namespace {

using TextSource = qntest::BytesSource;
using qntest::runToEnd;

class FailingStage : public QNTpipeProcessor {
 public:
  int32_t process(QNTpipeSrc&, QNTpipeDst&) override {
    ++calls;
    return -1234;
  }
  int calls = 0;
};

class RecordingBlocks : public QNTpipeBlockDest {
 public:
  using QNTpipeBlockDest::QNTpipeBlockDest;
  int32_t writeBlock(const void* data, int len) override {
    blocks.push_back(len);
    bytes.append(static_cast<const char*>(data), static_cast<size_t>(len));
    // failAt counts blocks from 1, and the current block is already recorded here. The default 0
    // never matches, so no block fails.
    return failAt == static_cast<int>(blocks.size()) ? -99 : 0;
  }
  std::vector<int> blocks;
  std::string bytes;
  int failAt = 0;
};

TEST(QNTpipe, MisuseThrowsAfterPrintingItsLine) {
  struct Case {
    const char* name;
    void (*act)(QNTpipe&);
    int thrown;
  };
  // Each case starts with 10 unread bytes in a pipe whose real size is 256, so 11 is one too many
  // to read and 247 one too many to write. Misuse of the counts throws 1, writing to a dead sink
  // throws 2.
  const Case cases[] = {
      {"read more than unread", [](QNTpipe& p) { p.sourceRead(11); }, 1},
      {"negative read", [](QNTpipe& p) { p.sourceRead(-1); }, 1},
      {"negative write", [](QNTpipe& p) { p.destWritten(-1); }, 1},
      {"write beyond the space", [](QNTpipe& p) { p.destWritten(p.destLen() + 1); }, 1},
      {"write into the dead sink", [](QNTpipe& p) { p.setDeadSink(true), p.destWritten(1); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNTpipe pipe(10);
    pipe.destWritten(10);
    int thrown = 0;
    testing::internal::CaptureStderr();
    try {
      c.act(pipe);
    } catch (int code) {
      thrown = code;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(thrown, c.thrown);
    EXPECT_NE(err.find("QNTpipe::"), std::string::npos);
  }
}

TEST(QNTpipe, TakingMovesTheRestToTheFront) {
  QNTpipe pipe(10);
  // The requested 10 is raised to 256. After six bytes in and two out, four remain, and the space
  // of the two taken bytes can be written again at once: 256 - 4 = 252.
  EXPECT_EQ(pipe.size(), 256);
  std::copy_n("abcdef", 6, pipe.destPtr());
  pipe.destWritten(6);
  pipe.sourceRead(2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pipe.sourcePtr()), pipe.sourceLen()), "cdef");
  EXPECT_EQ(pipe.destLen(), 256 - 4);
  pipe.setDeadSink(true);
  pipe.destWritten(0);  // accepted silently
}

TEST(QNTpiper, ChainOfOneStageIsRefused) {
  QNTpiper piper(100);
  TextSource source("x");
  piper.add(source);
  EXPECT_EQ(piper.step(), QNNpipeError::kTooFewStages);
}

TEST(QNTpiper, EmptyFileFinishesInTheFirstStep) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/empty", "");
  QNTpipeFileSource source("/tmp/empty");
  QNTpipeMemDest mem(10);
  QNTpiper piper(256);
  piper.add(source);
  piper.add(mem);
  EXPECT_EQ(piper.step(), 1);
  // A finished chain may be stepped again and keeps answering 1.
  EXPECT_EQ(piper.step(), 1);
  EXPECT_EQ(mem.length(), 0);
}

TEST(QNTpiper, FileToFileCopiesThroughSmallPipes) {
  qntest::UnitRoot root;
  std::string text;
  // Gives 18890 digits and 5000 commas, 23890 bytes in all, so a pipe of 256 has to be filled and
  // emptied more than 90 times.
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + ",";
  root.writeFile("/tmp/in", text);
  {
    // The inner block destroys the stages before cmp reads the output file.
    QNTpipeFileSource source("/tmp/in");
    QNTpipeFileDest dest("/tmp/out");
    QNTpiper piper(256);
    piper.add(source);
    piper.add(dest);
    EXPECT_EQ(runToEnd(piper), 1);
  }
  int status = -1;
  qntest::commandOutput({"cmp", root.real("/tmp/in"), root.real("/tmp/out")}, &status);
  EXPECT_EQ(status, 0);
}

TEST(QNTpiper, MissingFilesFailOnTheFirstStep) {
  qntest::UnitRoot root;
  QNTpipeFileSource source("/tmp/none");
  QNTpipeMemDest mem(10);
  QNTpiper piper(256);
  piper.add(source);
  piper.add(mem);
  // A missing file does not show when the stage is constructed; the first step reports it, for a
  // source as well as for a destination at the end of the chain.
  EXPECT_EQ(piper.step(), QNNpipeError::kFileNotOpen);
  QNTpipeFileDest dest("/no/such/dir/file");
  TextSource text("abc");
  QNTpiper second(256);
  second.add(text);
  second.add(dest);
  EXPECT_EQ(second.step(), QNNpipeError::kFileNotOpen);
}

TEST(QNTpiper, ErrorInTheMiddleIsReturnedAndRepeated) {
  TextSource source("abc");
  FailingStage failing;
  QNTpipeMemDest mem(10);
  QNTpiper piper(256);
  piper.add(source);
  piper.add(failing);
  piper.add(mem);
  EXPECT_EQ(piper.step(), -1234);
  EXPECT_EQ(piper.step(), -1234);
  // The error is not remembered in place of running: the second step called the failing stage
  // again.
  EXPECT_EQ(failing.calls, 2);
}

TEST(QNTpipeMemDest, GrowsOnlyBeyondItsCapacity) {
  for (int size : {1000, 1001}) {
    SCOPED_TRACE(size);
    TextSource source(std::string(static_cast<size_t>(size), 'a'), 200);
    QNTpipeMemDest mem(5);
    QNTpiper piper(256);
    piper.add(source);
    piper.add(mem);
    EXPECT_EQ(runToEnd(piper), 1);
    EXPECT_EQ(mem.length(), size);
    // The terminator sits one past the counted length, so the buffer needs room for size + 1
    // bytes.
    EXPECT_EQ(mem.buffer()[size], '\0');
  }
  TextSource source(std::string(1001, 'a'));
  QNTpipeMemDest mem(1000);
  QNTpiper piper(2000);
  piper.add(source);
  piper.add(mem);
  EXPECT_EQ(runToEnd(piper), 1);
  // The new capacity is twice the 1001 bytes needed, not twice the old 1000.
  EXPECT_EQ(mem.capacity(), 2002);
}

TEST(QNTpipeBlockDest, HandsOnWholeBlocksThenTheShortRestAfterTheEnd) {
  TextSource source(std::string(300, 'b'));
  RecordingBlocks blocks(100);
  // 100 is raised to 128. The 300 bytes then make two whole blocks and a rest of 300 - 256 = 44,
  // which waits in the stage until the source has ended.
  EXPECT_EQ(blocks.blockSize(), 128);
  QNTpiper piper(512);
  piper.add(source);
  piper.add(blocks);
  EXPECT_EQ(piper.step(), 0);
  EXPECT_EQ(blocks.blocks, (std::vector<int>{128, 128}));
  EXPECT_EQ(blocks.fill(), 44);
  // The block size cannot change while bytes are waiting; the same call succeeds at the end of the
  // test, once the rest has been written.
  EXPECT_FALSE(blocks.setBlockSize(1000));
  EXPECT_EQ(blocks.blockSize(), 128);
  EXPECT_EQ(runToEnd(piper), 1);
  EXPECT_EQ(blocks.blocks, (std::vector<int>{128, 128, 44}));
  EXPECT_EQ(blocks.written(), 300);
  int seen = 0;
  // Compares the count with the caller's last value and stores the new one there, so asking again
  // without progress gives false.
  EXPECT_TRUE(blocks.writtenChanged(seen));
  EXPECT_EQ(seen, 300);
  EXPECT_FALSE(blocks.writtenChanged(seen));
  EXPECT_TRUE(blocks.setBlockSize(1000));
}

TEST(QNTpipeBlockDest, CollectsSmallPiecesAndStopsOnAFailedBlock) {
  // The pieces of 7, 7 and 6 bytes never fill a block of 128, so they arrive joined as a single
  // block of 20.
  TextSource source("0123456789abcdefghij", 7);
  RecordingBlocks blocks(128);
  QNTpiper piper(256);
  piper.add(source);
  piper.add(blocks);
  EXPECT_EQ(runToEnd(piper), 1);
  EXPECT_EQ(blocks.bytes, "0123456789abcdefghij");
  EXPECT_EQ(blocks.blocks, (std::vector<int>{20}));

  TextSource big(std::string(256, 'x'));
  RecordingBlocks failing(128);
  failing.failAt = 1;
  QNTpiper chain(512);
  chain.add(big);
  chain.add(failing);
  EXPECT_EQ(chain.step(), -99);
  // A block counts as written only after writeBlock has succeeded.
  EXPECT_EQ(failing.written(), 0);
}

}  // namespace
