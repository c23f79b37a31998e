/*
 * Checks how receive counters are decoded from a message, printed, and turned into differences
 * between successive reports. A message fills a report, the differ holds the last accepted report,
 * and a plausible newer one yields a delta from which the loss percentage is computed. The first
 * update after construction or clear() has nothing to compare with, so it stores the report and
 * returns false.
 */
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/tessline/QNTrxStats.h"
#include "QNFTlib/tessline/QNTrxStatsDelta.h"
#include "QNFTlib/tessline/QNTrxStatsDiff.h"

namespace {

QNTrxStats report(int64_t time, int32_t frames, int32_t lost = 0, int32_t dropped = 0,
                  int32_t concealed = 0) {
  QNTrxStats r;
  r.time = time;
  r.frames = frames;
  r.lost = lost;
  r.dropped = dropped;
  r.concealed = concealed;
  return r;
}

TEST(RxStats, DecodesTheEightItemsInTheirOrder) {
  QNTudpcommMsg msg(8, 64);
  // The leading 99 appears in no field, so decode reads past the first item. Items two to eight
  // fill the fields, and the ninth, 0xABCD, must remain unread for the next getU32.
  for (uint32_t v : {99u, 2u, 40u, 1u, 3u, 100u, 77u, 20u, 0xABCDu}) msg.putU32(v);
  QNTrxStats r;
  r.spare = 5;
  EXPECT_EQ(&r.decode(msg, 123456), &msg);
  EXPECT_EQ(r.time, 123456);
  EXPECT_EQ(r.lost, 2);
  EXPECT_EQ(r.buffered, 40);
  EXPECT_EQ(r.dropped, 1);
  EXPECT_EQ(r.concealed, 3);
  EXPECT_EQ(r.frames, 100);
  EXPECT_EQ(r.aux, 77);
  EXPECT_EQ(r.minBuffered, 20);
  EXPECT_EQ(r.spare, 5);
  uint32_t after = 0;
  EXPECT_TRUE(msg.getU32(after));
  EXPECT_EQ(after, 0xABCDu);
}

TEST(RxStats, ShortMessageLeavesMissingFields) {
  QNTudpcommMsg msg(8, 64);
  // The 0 takes the skipped first position, so 9 lands in lost. The message ends there and frames
  // keeps its earlier 4.
  msg.putU32(0).putU32(9);
  QNTrxStats r;
  r.frames = 4;
  r.decode(msg, 1);
  EXPECT_EQ(r.lost, 9);
  EXPECT_EQ(r.frames, 4);
}

TEST(RxStats, PrintsRawAndDiffLines) {
  QNTrxStats r = report(1, 100, 2, 1, 3);
  r.buffered = 40;
  r.minBuffered = 20;
  r.aux = 55;
  QNTastrs text;
  text.setNewline("\r\n");
  r.print(text);
  EXPECT_STREQ(text.text(), "RAW: nfr=100 conc=3 drop=1 lost=2 buffd=40 minbuf=20\r\n");
  QNTrxStatsDelta d;
  d.frames = -5;
  d.lost = 1;
  d.dropped = 2;
  d.concealed = 3;
  d.buffered = 4;
  QNTastrs diff;
  d.print(diff);
  EXPECT_STREQ(diff.text(), "DIFF: dfr=-5 lost=1 drop=2 conc=3 buffd=4\n");

  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  r.print(f);
  d.print(f);
  std::rewind(f);
  char buffer[200] = {};
  // fread adds no terminator, so the string below is built from n.
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, n),
            "RAW: nfr=100 conc=3 drop=1 lost=2 buffd=40 minbuf=20\nDIFF: dfr=-5 lost=1 drop=2 "
            "conc=3 buffd=4\n");
}

TEST(RxStats, FirstUpdateStoresAndTheNextGivesTheDelta) {
  QNTrxStatsDiff diff;
  QNTrxStats first = report(5000000, 1000, 10);
  EXPECT_FALSE(diff.update(first));
  EXPECT_EQ(diff.last.frames, 1000);
  QNTrxStats second = report(6000000, 1050, 12);
  second.buffered = 30;
  second.minBuffered = 12;
  second.aux = 8;
  EXPECT_TRUE(diff.update(second));
  EXPECT_EQ(diff.delta.intervalUs, 1000000);
  EXPECT_EQ(diff.delta.time, 6000000);
  EXPECT_EQ(diff.delta.frames, 50);
  EXPECT_EQ(diff.delta.lost, 2);
  // 18 is 30 - 12, both from the second report: the level above its own minimum, not a change
  // since the first report.
  EXPECT_EQ(diff.delta.buffered, 18);
  EXPECT_EQ(diff.delta.aux, 8);
  EXPECT_EQ(diff.delta.minBuffered, 12);
  // 2 lost of 50 frames is 4 percent.
  EXPECT_EQ(diff.delta.lossPercent(), 4);
  diff.clear();
  EXPECT_EQ(diff.delta.frames, 0);
  EXPECT_FALSE(diff.update(second));
}

TEST(RxStats, ImplausibleReportsAreRefused) {
  const QNTrxStats base = report(5000000, 1000, 10, 10, 10);
  struct Case {
    const char* what;
    QNTrxStats r;
  };
  const Case cases[] = {
      {"21 s later", report(26000001, 1010, 10, 10, 10)},
      {"not newer", report(5000000, 1010, 10, 10, 10)},
      {"older", report(4000000, 1010, 10, 10, 10)},
      {"1001 more frames", report(6000000, 2001, 10, 10, 10)},
      {"fewer frames", report(6000000, 999, 10, 10, 10)},
      {"more lost than frames", report(6000000, 1005, 16, 10, 10)},
      {"fewer dropped", report(6000000, 1005, 10, 9, 10)},
      {"more concealed than frames", report(6000000, 1005, 10, 10, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNTrxStatsDiff diff;
    diff.update(base);
    EXPECT_FALSE(diff.update(c.r));
    // A refused report must not replace the stored one, or the next good report would be measured
    // against bad numbers.
    EXPECT_EQ(diff.last.time, base.time);
    EXPECT_EQ(diff.delta.frames, 0);
  }
  QNTrxStatsDiff diff;
  diff.update(base);
  // Every limit is met exactly and still accepted: 20 s later, 1000 more frames, and each loss
  // counter up by the same 1000.
  EXPECT_TRUE(diff.update(report(25000000, 2000, 1010, 1010, 1010)));
}

TEST(RxStats, LossPercent) {
  QNTrxStatsDelta d;
  // Without an interval the loss is 0; an interval in which no frame came counts as 100.
  EXPECT_EQ(d.lossPercent(), 0);
  d.intervalUs = 1;
  EXPECT_EQ(d.lossPercent(), 100);
  d.frames = 3;
  d.lost = 1;
  EXPECT_EQ(d.lossPercent(), 33);
}

}  // namespace
