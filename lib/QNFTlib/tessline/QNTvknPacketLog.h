// A reader of the packet log that a process outside the system writes into a System V
// shared-memory segment: one 22-byte record per received stream packet, in a ring.
// Walks the ring in time order, splits it into runs of one stream ("calls"), and
// derives interval and loss statistics. Not a writer: it never changes the segment.
//
// Segment (native little-endian, no padding): u32 version (1), u32 capacity, u32
// count, then count records of u32 timeMs, u32 counter, u16 seq, u32 key1, u32 key2,
// u16 key3 and 2 bytes not read. The count is the writer's and is trusted only as far
// as the capacity and the mapped bytes reach; every walk ends after at most count steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QNFTlib/containers/QNTvector2.h"
#include "QNFTlib/shm/QNTsharedMem.h"

class QNTvknPacketLog {
 public:
  static constexpr int kKey = static_cast<int>(0x85409363u);
  static constexpr uint32_t kHeaderBytes = 12;
  static constexpr uint32_t kRecordBytes = 22;

  struct Call {
    int32_t first;
    int32_t last;
    int32_t records;
  };
  struct Diff {
    uint64_t time;
    uint32_t dTime;
    uint32_t dCount;
    int32_t dSeq;
    int32_t newer;
    int32_t older;
    bool sameStream;
  };
  struct HI {
    uint32_t count;
    uint32_t packets;
    uint32_t startMs;
    uint32_t lost;
    int32_t maxGap;
    double mean, min, max, stddev;
  };
  struct Summary {
    uint32_t entries;
    uint32_t packets;
    uint32_t lost;
    uint32_t misordered;
    double lossPercent;
    double mean;
    double min;
    uint32_t minIndex;
    double max;
    uint32_t maxIndex;
    double stddev;
  };

  // 1, kPacketLogUnusable, or the error of opening the segment.
  int attach(int key);
  // An image of size bytes mapped or loaded by the caller, who keeps it alive. 1 or
  // kPacketLogUnusable.
  int useHeader(const void* image, size_t size);
  // Stores (size - 34) / 22 (0 below 34 bytes) as the count of a loaded image of size
  // bytes. 0 or kPacketLogUnusable.
  static int setCountFromSize(uint32_t size, void* image);

  uint32_t usedSize() const;
  // The log's bytes from the header on, usedSize() of them; null when nothing is attached.
  const uint8_t* image() const { return header_; }
  uint32_t segmentSize() const;
  uint32_t recordSize() const { return recordSize(version()); }
  static uint32_t recordSize(uint32_t version) { return version == 1 ? kRecordBytes : 0; }
  // The count that is safe to read: the writer's, cut to the capacity and the mapping.
  uint32_t count() const;

  int oldest() const;
  int next(int i) const;
  const uint8_t* record(int i) const;
  int64_t recordTimeUs(int i) const;
  bool nextDiff(int& i, Diff& d) const;

  QNTvector2<Call> calls() const;
  QNTvector2<Diff> diffs(const Call& call) const;
  static Summary summary(const QNTvector2<Diff>& list);
  static QNTvector2<HI> histogram(const QNTvector2<Diff>& list, int slices);

 private:
  uint32_t headerWord(int i) const;
  uint32_t version() const { return headerWord(0); }
  uint32_t capacity() const;
  uint32_t timeMs(int i) const;
  bool sameStream(int a, int b) const;
  Diff difference(int newer, int older) const;
  // The index after i, or -1 where the data ends: the time falls, or the walk would
  // come round to record 0 again.
  int step(int i) const;
  bool usable() const { return header_ != nullptr && version() == 1; }

  const uint8_t* header_ = nullptr;
  size_t size_ = 0;
  QNTsharedMem shm_;
};
