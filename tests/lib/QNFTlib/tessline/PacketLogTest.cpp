/*
 * Tests a reader of a packet log kept as a ring of 22-byte records behind a 12-byte header. The
 * images are built byte by byte and handed over either as plain memory through useHeader() or as a
 * System V segment through attach(); the log then reads them in place. From there the tests follow
 * the data: the oldest record is found where the time falls, the ring is walked into calls and
 * differences, and those are condensed into summaries and histogram slices. An image has to
 * outlive its use by the log, and a replaced image needs a new useHeader().
 */
#include <cmath>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/shm/QNTsharedMem.h"
#include "QNFTlib/tessline/QNTtlErrors.h"
#include "QNFTlib/tessline/QNTvknPacketLog.h"

namespace {

using Log = QNTvknPacketLog;

// Holds the values of one record, not its layout: the compiler may pad this struct, so imageOf()
// writes the members one by one at their offsets.
struct Rec {
  uint32_t timeMs;
  uint32_t counter;
  uint16_t seq;
  uint32_t key1 = 1, key2 = 2;
  uint16_t key3 = 3;
};

template <class T>
void put(std::vector<uint8_t>& image, size_t off, T v) {
  // Copies bytes because a field such as key1 at offset 10 is not aligned for a 32-bit store.
  std::memcpy(image.data() + off, &v, sizeof v);
}

// A segment image field by field: header (version, capacity, count) and the records.
std::vector<uint8_t> imageOf(const std::vector<Rec>& recs, uint32_t capacity, uint32_t count,
                             uint32_t version = 1) {
  // Capacity 4 gives 12 + 88 = 100 bytes. The last two bytes of a record, offsets 20 and 21, stay
  // zero.
  std::vector<uint8_t> image(12 + 22 * size_t{capacity});
  put(image, 0, version);
  put(image, 4, capacity);
  put(image, 8, count);
  // The header's count is not tied to the number of records, so a test can claim more than it
  // stores; the capacity bounds what is written.
  for (size_t i = 0; i < recs.size() && i < capacity; ++i) {
    const size_t off = 12 + 22 * i;
    put(image, off, recs[i].timeMs);
    put(image, off + 4, recs[i].counter);
    put(image, off + 8, recs[i].seq);
    put(image, off + 10, recs[i].key1);
    put(image, off + 14, recs[i].key2);
    put(image, off + 18, recs[i].key3);
  }
  return image;
}

std::vector<uint8_t> imageOf(const std::vector<Rec>& recs) {
  return imageOf(recs, static_cast<uint32_t>(recs.size()), static_cast<uint32_t>(recs.size()));
}

// A key of this process only, so that parallel tests never meet.
int privateKey(int n) {
  // The process id takes 20 bits above the test's own number, which therefore has to stay below
  // 16: id 0x4D2 with n = 1 gives 0x5A004D21.
  return static_cast<int>(0x5A000000u | (static_cast<uint32_t>(getpid()) & 0xFFFFF) << 4 | n);
}

Rec at(uint32_t t, uint16_t seq, uint32_t stream = 1) { return Rec{t, t * 48, seq, stream, 2, 3}; }

TEST(PacketLog, OldestAndTheEndOfTheData) {
  // A ring that has wrapped: slot 1 is the newest with 600 ms, slot 2 the oldest with 100 ms. The
  // walk is 2, 3, 4, 0, 1 and ends where the time would fall from 600 to 100.
  const auto image = imageOf({at(500, 5), at(600, 6), at(100, 1), at(200, 2), at(300, 3)});
  Log log;
  ASSERT_EQ(log.useHeader(image.data(), image.size()), 1);
  EXPECT_EQ(log.oldest(), 2);
  EXPECT_EQ(log.next(1), -1);
  EXPECT_EQ(log.next(4), 0);
  EXPECT_EQ(log.next(2), 3);
  EXPECT_EQ(log.usedSize(), 12u + 5 * 22);
  EXPECT_EQ(log.recordTimeUs(3), 200000);
  EXPECT_EQ(log.record(5), nullptr);
  // An index of -1 asks nextDiff() to start at the oldest record, and it is -1 again at the end.
  // Five records give four differences, timed by their newer record, so 100 is not among the
  // times.
  int i = -1;
  Log::Diff d{};
  std::vector<uint32_t> times;
  while (log.nextDiff(i, d)) times.push_back(static_cast<uint32_t>(d.time));
  EXPECT_EQ(times, (std::vector<uint32_t>{200, 300, 500, 600}));
  EXPECT_EQ(i, -1);
}

TEST(PacketLog, CallsSplitAtStreamChangesAndCountAcrossTheWrap) {
  // Slots 2 and 3 carry stream 1, slots 4, 0 and 1 stream 2, so the second call runs over the end
  // of the ring and its last index is below its first.
  const auto image =
      imageOf({at(500, 4, 2), at(600, 5, 2), at(100, 1, 1), at(200, 2, 1), at(300, 3, 2)});
  Log log;
  ASSERT_EQ(log.useHeader(image.data(), image.size()), 1);
  QNTvector2<Log::Call> calls = log.calls();
  ASSERT_EQ(calls.count(), 2);
  EXPECT_EQ(calls.at(0)->first, 2);
  EXPECT_EQ(calls.at(0)->last, 3);
  EXPECT_EQ(calls.at(0)->records, 2);
  EXPECT_EQ(calls.at(1)->first, 4);
  EXPECT_EQ(calls.at(1)->last, 1);
  EXPECT_EQ(calls.at(1)->records, 3);
  QNTvector2<Log::Diff> diffs = log.diffs(*calls.at(1));
  ASSERT_EQ(diffs.count(), 2);
  EXPECT_EQ(diffs.at(0)->newer, 0);
  EXPECT_EQ(diffs.at(0)->older, 4);
  EXPECT_EQ(diffs.at(0)->dTime, 200u);
  EXPECT_EQ(diffs.at(0)->dCount, 200u * 48);
  EXPECT_TRUE(diffs.at(0)->sameStream);
  EXPECT_EQ(diffs.at(1)->newer, 1);
}

TEST(PacketLog, SequenceWrapAndMisorder) {
  const auto image = imageOf({at(100, 65535), at(120, 2), at(140, 1), at(160, 2), at(200, 3)});
  Log log;
  ASSERT_EQ(log.useHeader(image.data(), image.size()), 1);
  // The range runs from the oldest record to slot 4. The sequence steps are 3 (65535 to 2, taken
  // modulo 65536), -1, 1 and 1; the step of 3 means two lost packets.
  QNTvector2<Log::Diff> diffs = log.diffs({-1, 4, 0});
  ASSERT_EQ(diffs.count(), 4);
  EXPECT_EQ(diffs.at(0)->dSeq, 3);
  EXPECT_EQ(diffs.at(1)->dSeq, -1);
  Log::Summary s = Log::summary(diffs);
  EXPECT_EQ(s.entries, 4u);
  EXPECT_EQ(s.lost, 2u);
  EXPECT_EQ(s.misordered, 1u);
  EXPECT_EQ(s.packets, 5u);
  // Two lost and one misordered out of five packets make 60 percent.
  EXPECT_DOUBLE_EQ(s.lossPercent, 60.0);
  EXPECT_DOUBLE_EQ(s.min, 20.0);
  EXPECT_DOUBLE_EQ(s.max, 40.0);
  EXPECT_EQ(s.minIndex, 2u);
  EXPECT_EQ(s.maxIndex, 3u);
  // Just the intervals with a sequence step of 1 count here, 20 and 40 ms, which is why the
  // minimum is at index 2. The deviation divides by n - 1: (100 + 100) / 1 = 200.
  EXPECT_DOUBLE_EQ(s.mean, 30.0);
  EXPECT_NEAR(s.stddev, std::sqrt(200.0), 1e-9);
}

TEST(PacketLog, SummaryOfOneInterval) {
  const auto image = imageOf({at(100, 1), at(120, 2)});
  Log log;
  ASSERT_EQ(log.useHeader(image.data(), image.size()), 1);
  Log::Summary s = Log::summary(log.diffs({-1, 1, 0}));
  EXPECT_EQ(s.min, 20.0);
  EXPECT_EQ(s.max, 20.0);
  EXPECT_EQ(s.mean, 20.0);
  // With one interval the divisor n - 1 is zero, so there is no deviation to report.
  EXPECT_TRUE(std::isnan(s.stddev));
}

TEST(PacketLog, HistogramSlices) {
  const auto image = imageOf({at(100, 1), at(110, 2), at(130, 3), at(160, 6), at(170, 7)});
  Log log;
  ASSERT_EQ(log.useHeader(image.data(), image.size()), 1);
  // The intervals are 10, 20, 30 and 10 ms, ending at 110, 130, 160 and 170. Slice starts count
  // from the first of these ends, so the second slice starts at 160 - 110 = 50.
  QNTvector2<Log::Diff> diffs = log.diffs({-1, 4, 0});
  QNTvector2<Log::HI> h = Log::histogram(diffs, 2);
  ASSERT_EQ(h.count(), 2);
  EXPECT_EQ(h.at(0)->count, 2u);
  EXPECT_EQ(h.at(0)->packets, 2u);
  EXPECT_EQ(h.at(0)->lost, 0u);
  EXPECT_EQ(h.at(0)->maxGap, -1);
  EXPECT_EQ(h.at(0)->startMs, 0u);
  EXPECT_DOUBLE_EQ(h.at(0)->mean, 15.0);
  EXPECT_EQ(h.at(0)->min, 10.0);
  EXPECT_EQ(h.at(0)->max, 20.0);
  // A gap of three is two lost packets and the one that came: three packets.
  EXPECT_EQ(h.at(1)->count, 2u);
  EXPECT_EQ(h.at(1)->packets, 4u);
  EXPECT_EQ(h.at(1)->lost, 2u);
  EXPECT_EQ(h.at(1)->maxGap, 2);
  EXPECT_EQ(h.at(1)->startMs, 50u);
  // No differences give no slices, while a request for zero slices is raised to one.
  EXPECT_EQ(Log::histogram(QNTvector2<Log::Diff>(), 3).count(), 0);
  EXPECT_EQ(Log::histogram(diffs, 0).count(), 1);
}

TEST(PacketLog, RingOfOneRecordEnds) {
  const auto image = imageOf({at(100, 1)});
  Log log;
  ASSERT_EQ(log.useHeader(image.data(), image.size()), 1);
  EXPECT_EQ(log.oldest(), 0);
  // The slot after 0 is 0 again, so the walk has to stop here or it would circle on the same
  // record.
  EXPECT_EQ(log.next(0), -1);
  int i = -1;
  Log::Diff d{};
  EXPECT_FALSE(log.nextDiff(i, d));
  QNTvector2<Log::Call> calls = log.calls();
  ASSERT_EQ(calls.count(), 1);
  EXPECT_EQ(calls.at(0)->records, 1);
  EXPECT_EQ(log.diffs(*calls.at(0)).count(), 0);
}

TEST(PacketLog, TimesThatNeverFallEndAfterOneRound) {
  const auto image = imageOf({at(100, 1), at(100, 2), at(100, 3)});
  Log log;
  ASSERT_EQ(log.useHeader(image.data(), image.size()), 1);
  // Equal times never show the fall that marks the end, so the walk must also stop after one round
  // of three records.
  QNTvector2<Log::Call> calls = log.calls();
  ASSERT_EQ(calls.count(), 1);
  EXPECT_EQ(calls.at(0)->records, 3);
  EXPECT_EQ(log.diffs({-1, -1, 0}).count(), 2);
}

TEST(PacketLog, CountAboveTheCapacityOrTheImageIsCut) {
  std::vector<Rec> recs = {at(100, 1), at(110, 2), at(120, 3), at(130, 4)};
  auto image = imageOf(recs, 4, 1000000);
  Log log;
  ASSERT_EQ(log.useHeader(image.data(), image.size()), 1);
  EXPECT_EQ(log.count(), 4u);
  EXPECT_EQ(log.usedSize(), 12u + 4 * 22);
  EXPECT_EQ(log.record(4), nullptr);
  EXPECT_EQ(log.calls().at(0)->records, 4);
  // A capacity beyond the bytes handed over counts only the records that are there.
  image = imageOf(recs, 4, 4);
  put(image, 4, uint32_t{0xFFFFFFFF});
  // The bytes handed over hold two records, and that bounds both the count and the reported
  // segment size, whatever the header claims.
  ASSERT_EQ(log.useHeader(image.data(), 12 + 2 * 22), 1);
  EXPECT_EQ(log.count(), 2u);
  EXPECT_EQ(log.segmentSize(), 12u + 2 * 22);
  EXPECT_EQ(log.diffs({-1, -1, 0}).count(), 1);
}

TEST(PacketLog, UnusableHeadersAndLoadedImages) {
  Log log;
  EXPECT_EQ(log.usedSize(), 0u);
  EXPECT_EQ(log.oldest(), -1);
  EXPECT_EQ(log.calls().count(), 0);
  auto image = imageOf({at(100, 1)}, 1, 1, 2);
  EXPECT_EQ(log.useHeader(image.data(), image.size()), kPacketLogUnusable);
  EXPECT_EQ(log.record(0), nullptr);
  image = imageOf({}, 0, 0);
  EXPECT_EQ(log.useHeader(image.data(), image.size()), kPacketLogUnusable);
  EXPECT_EQ(log.useHeader(nullptr, 100), kPacketLogUnusable);
  EXPECT_EQ(Log::setCountFromSize(100, image.data()), kPacketLogUnusable);

  image = imageOf({at(100, 1), at(110, 2), at(120, 3)}, 3, 0);
  EXPECT_EQ(Log::setCountFromSize(12 + 3 * 22, image.data()), 0);
  // The log reads the count from the image itself: the next setCountFromSize() shows in count()
  // without another useHeader().
  ASSERT_EQ(log.useHeader(image.data(), image.size()), 1);
  EXPECT_EQ(log.count(), 2u);
  EXPECT_EQ(Log::setCountFromSize(20, image.data()), 0);
  EXPECT_EQ(log.count(), 0u);
  EXPECT_EQ(log.oldest(), -1);
  EXPECT_EQ(log.calls().count(), 0);
  EXPECT_EQ(Log::recordSize(1), 22u);
  EXPECT_EQ(Log::recordSize(2), 0u);
}

TEST(PacketLog, AttachesTheWritersSegment) {
  const int key = privateKey(1);
  const auto image = imageOf({at(500, 5), at(600, 6), at(100, 1)}, 8, 3);
  QNTsharedMem writer;
  ASSERT_EQ(writer.open(key, static_cast<uint32_t>(image.size())), 0);
  ASSERT_TRUE(writer.created());
  std::memcpy(writer.address, image.data(), image.size());
  {
    // The inner scope ends the log's life, and with it the attachment, before the segment is
    // looked up again.
    Log log;
    ASSERT_EQ(log.attach(key), 1);
    EXPECT_EQ(log.segmentSize(), image.size());
    EXPECT_EQ(log.oldest(), 2);
    // The writer goes on: the reader sees it live.
    put(const_cast<std::vector<uint8_t>&>(image), 8, uint32_t{4});
    std::memcpy(static_cast<uint8_t*>(writer.address) + 8, image.data() + 8, 4);
    EXPECT_EQ(log.count(), 4u);
  }
  // The reader detached without removing the writer's segment.
  EXPECT_GE(shmget(key, 0, 0), 0);
}

TEST(PacketLog, AttachToAMissingOrBadSegmentLeavesNothing) {
  const int key = privateKey(2);
  Log log;
  EXPECT_EQ(log.attach(key), kPacketLogUnusable);
  // A failed attach must not create the segment; shmget() without IPC_CREAT merely looks the key
  // up.
  EXPECT_LT(shmget(key, 0, 0), 0);
  const auto image = imageOf({at(1, 1)}, 1, 1, 2);
  QNTsharedMem writer;
  ASSERT_EQ(writer.open(key, static_cast<uint32_t>(image.size())), 0);
  std::memcpy(writer.address, image.data(), image.size());
  EXPECT_EQ(log.attach(key), kPacketLogUnusable);
  EXPECT_EQ(log.usedSize(), 0u);
  // A capacity larger than the segment cannot be mapped.
  put(const_cast<std::vector<uint8_t>&>(image), 0, uint32_t{1});
  put(const_cast<std::vector<uint8_t>&>(image), 4, uint32_t{1000});
  std::memcpy(writer.address, image.data(), 8);
  // A thousand records need 22012 bytes, but the segment was made with 34.
  EXPECT_LT(log.attach(key), 0);
  EXPECT_EQ(log.record(0), nullptr);
}

}  // namespace
