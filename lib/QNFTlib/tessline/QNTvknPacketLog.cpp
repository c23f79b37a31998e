/*
 * Reads a ring of fixed-size packet records behind a header, in shared memory or in a caller's
 * buffer, and derives timing and loss figures from it. attach or useHeader must succeed first:
 * they set header_ and size_, and the accessors limit the header's claims to that size. oldest
 * finds where the ring starts in time and step walks it from there; calls, nextDiff and diffs
 * build on both, and summary and histogram evaluate lists of the resulting differences.
 */
#include "QNFTlib/tessline/QNTvknPacketLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QNFTlib/tessline/QNTtlErrors.h"

namespace {

// The header and one record, the least that attach maps to learn the capacity.
constexpr uint32_t kProbeBytes = QNTvknPacketLog::kHeaderBytes + QNTvknPacketLog::kRecordBytes;

// Record fields: u32 timeMs, u32 counter, u16 seq, then the stream identity of u32 key1,
// u32 key2 and u16 key3, and two bytes not read.
constexpr size_t kCounterAt = 4;
constexpr size_t kSeqAt = 8;
constexpr size_t kKeysAt = 10;
constexpr size_t kKeysBytes = 4 + 4 + 2;
// Ties the offsets to the record size: 10 + 10 + 2 is 22 bytes.
static_assert(kKeysAt + kKeysBytes + 2 == QNTvknPacketLog::kRecordBytes);

// Copies instead of casting the pointer, because 22-byte records do not keep their 32-bit fields
// aligned.
template <class T>
T readAt(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool headerUsable(const void* image) {
  const auto* p = static_cast<const uint8_t*>(image);
  return readAt<uint32_t>(p) == 1 && readAt<uint32_t>(p + 4) != 0;
}

// Sample standard deviation from running sums: values 2 and 4 give sum 6 and squares 20, so the
// root of (20 - 18) / 1, about 1.41. With n at 0 or 1 the result is NaN.
double deviation(double sum, double squares, double n) {
  return std::sqrt((squares - sum * sum / n) / (n - 1));
}

}  // namespace

int QNTvknPacketLog::attach(int key) {
  // Cleared first, so a failing return below leaves no pointer into the old mapping.
  header_ = nullptr;
  size_ = 0;
  shm_.close();
  uint64_t bytes = 0;
  {
    QNTsharedMem probe;
    if (int r = probe.open(key, kProbeBytes); r != 0) return r;
    if (!headerUsable(probe.address)) return kPacketLogUnusable;
    // Computed in 64 bits, so a huge capacity shows up as too large below instead of wrapping to a
    // small size.
    bytes = kHeaderBytes + uint64_t{kRecordBytes} *
                               readAt<uint32_t>(static_cast<const uint8_t*>(probe.address) + 4);
  }
  if (bytes > UINT32_MAX) return kPacketLogUnusable;
  if (int r = shm_.open(key, static_cast<uint32_t>(bytes)); r != 0) return r;
  // Tested again because this is a new mapping and the content may have changed since the probe.
  if (!headerUsable(shm_.address)) {
    shm_.close();
    return kPacketLogUnusable;
  }
  header_ = static_cast<const uint8_t*>(shm_.address);
  size_ = shm_.size;
  return 1;
}

// The image is not copied: it must stay in place for as long as this object reads from it.
int QNTvknPacketLog::useHeader(const void* image, size_t size) {
  shm_.close();
  header_ = nullptr;
  size_ = 0;
  if (image == nullptr || size < kHeaderBytes || !headerUsable(image)) return kPacketLogUnusable;
  header_ = static_cast<const uint8_t*>(image);
  size_ = size;
  return 1;
}

int QNTvknPacketLog::setCountFromSize(uint32_t size, void* image) {
  if (image == nullptr || !headerUsable(image)) return kPacketLogUnusable;
  const uint32_t count = size < kProbeBytes ? 0 : (size - kProbeBytes) / kRecordBytes;
  std::memcpy(static_cast<uint8_t*>(image) + 8, &count, sizeof count);
  return 0;
}

uint32_t QNTvknPacketLog::headerWord(int i) const {
  return header_ != nullptr ? readAt<uint32_t>(header_ + 4 * i) : 0;
}

// A header that claims 1000 records in memory with room for 10 yields 10, which keeps record()
// inside the memory.
uint32_t QNTvknPacketLog::capacity() const {
  if (header_ == nullptr) return 0;
  const auto room =
      static_cast<uint32_t>(std::min<size_t>((size_ - kHeaderBytes) / kRecordBytes, UINT32_MAX));
  return std::min(headerWord(1), room);
}

uint32_t QNTvknPacketLog::count() const {
  return header_ != nullptr ? std::min(headerWord(2), capacity()) : 0;
}

uint32_t QNTvknPacketLog::usedSize() const {
  if (header_ == nullptr) return 0;
  return version() == 1 ? kHeaderBytes + kRecordBytes * count() : kHeaderBytes;
}

uint32_t QNTvknPacketLog::segmentSize() const {
  if (header_ == nullptr) return 0;
  return version() == 1 ? kHeaderBytes + kRecordBytes * capacity() : kHeaderBytes;
}

const uint8_t* QNTvknPacketLog::record(int i) const {
  if (header_ == nullptr || i < 0 || static_cast<uint32_t>(i) >= count()) return nullptr;
  return header_ + kHeaderBytes + kRecordBytes * static_cast<uint32_t>(i);
}

uint32_t QNTvknPacketLog::timeMs(int i) const {
  const uint8_t* r = usable() ? record(i) : nullptr;
  return r != nullptr ? readAt<uint32_t>(r) : 0;
}

int64_t QNTvknPacketLog::recordTimeUs(int i) const { return int64_t{timeMs(i)} * 1000; }

// Finds the first record whose time falls below that of record 0: times 50, 60, 20, 30 give 2.
// Time 0 marks an unused record, so 50, 60, 0 give 0, and a 0 in front gives -1.
int QNTvknPacketLog::oldest() const {
  if (!usable() || count() == 0) return -1;
  const uint32_t t0 = timeMs(0);
  if (t0 == 0) return -1;
  const int n = static_cast<int>(count());
  for (int i = 1; i < n; ++i) {
    if (timeMs(i) < t0) return timeMs(i) != 0 ? i : 0;
  }
  return 0;
}

// Follows the ring until time would fall: times 50, 60, 20, 30 are walked as 2, 3, 0, 1, and the
// step from 60 to 20 returns -1.
int QNTvknPacketLog::step(int i) const {
  const int n = static_cast<int>(count());
  if (i < 0 || i >= n) return -1;
  const int j = i + 1 < n ? i + 1 : 0;
  // Data that starts at record 0 ends at the last record: going on would walk the ring
  // again (a ring of one record, or times that never fall).
  if (j == 0 && oldest() == 0) return -1;
  return timeMs(j) < timeMs(i) ? -1 : j;
}

int QNTvknPacketLog::next(int i) const { return step(i); }

bool QNTvknPacketLog::sameStream(int a, int b) const {
  const uint8_t* ra = record(a);
  const uint8_t* rb = record(b);
  return ra != nullptr && rb != nullptr && std::memcmp(ra + kKeysAt, rb + kKeysAt, kKeysBytes) == 0;
}

// Both indexes must name existing records, since the pointers are used without a null test.
QNTvknPacketLog::Diff QNTvknPacketLog::difference(int newer, int older) const {
  const uint8_t* rn = record(newer);
  const uint8_t* ro = record(older);
  const uint32_t tn = readAt<uint32_t>(rn);
  const uint32_t to = readAt<uint32_t>(ro);
  Diff d{};
  d.time = tn + (tn < to ? uint64_t{1} << 32 : 0);
  d.dTime = tn - to;
  d.dCount = readAt<uint32_t>(rn + kCounterAt) - readAt<uint32_t>(ro + kCounterAt);
  d.dSeq = int32_t{readAt<uint16_t>(rn + kSeqAt)} - int32_t{readAt<uint16_t>(ro + kSeqAt)};
  // The 16-bit sequence number wraps: from 65535 to 0 the raw difference is -65535 and becomes 1.
  // Smaller backward steps stay negative and count as disorder in summary.
  if (d.dSeq < -60000) d.dSeq += 65536;
  d.newer = newer;
  d.older = older;
  d.sameStream = sameStream(newer, older);
  return d;
}

// The cursor i starts at the oldest record when negative and moves one record per call. At the end
// it returns to -1, so a further call starts over.
bool QNTvknPacketLog::nextDiff(int& i, Diff& d) const {
  if (i < 0) {
    i = oldest();
    if (i < 0) return false;
  } else if (!usable()) {
    return false;
  }
  const int j = step(i);
  if (j < 0) {
    i = -1;
    return false;
  }
  d = difference(j, i);
  d.newer = -1;
  d.older = -1;
  i = j;
  return true;
}

// Splits the walk into runs of neighbouring records with the same stream identity; a stream that
// resumes after another one gets a new entry.
QNTvector2<QNTvknPacketLog::Call> QNTvknPacketLog::calls() const {
  QNTvector2<Call> list;
  int start = oldest();
  if (start < 0) return list;
  const int n = static_cast<int>(count());
  auto length = [n](int first, int last) {
    // A run may cross the end of the ring: first 8 and last 1 with n at 10 give -6, corrected to
    // 4.
    return last - first + 1 + (last - first + 1 <= 0 ? n : 0);
  };
  int cur = start;
  // The step limit ends the walk after one round of the ring at the latest.
  for (int steps = 0; steps < n; ++steps) {
    const int j = step(cur);
    if (j < 0) break;
    if (!sameStream(j, cur)) {
      list.add({start, cur, length(start, cur)});
      start = j;
    }
    cur = j;
  }
  list.add({start, cur, length(start, cur)});
  return list;
}

QNTvector2<QNTvknPacketLog::Diff> QNTvknPacketLog::diffs(const Call& call) const {
  QNTvector2<Diff> list;
  int i = call.first < 0 ? oldest() : call.first;
  const int n = static_cast<int>(count());
  for (int steps = 0; i >= 0 && i < n && steps < n; ++steps) {
    const int j = step(i);
    if (j < 0) break;
    list.add(difference(j, i));
    // Tested after the add, so the difference that leads into the last record is included.
    if (j == call.last) break;
    i = j;
  }
  return list;
}

// Only steps of exactly 1 enter the timing figures, because an interval across a gap spans several
// packets. Without such a step, mean and stddev are NaN and min stays at 1e200.
QNTvknPacketLog::Summary QNTvknPacketLog::summary(const QNTvector2<Diff>& list) {
  Summary s{};
  s.entries = static_cast<uint32_t>(list.count());
  s.min = 1e200;
  s.max = 0;
  double sum = 0;
  double squares = 0;
  uint32_t intervals = 0;
  for (int k = 0; k < list.count(); ++k) {
    const Diff& d = *list.at(k);
    if (d.dSeq == 1) {
      ++s.packets;
      ++intervals;
      sum += d.dTime;
      squares += static_cast<double>(d.dTime) * d.dTime;
      if (d.dTime > s.max) {
        s.max = d.dTime;
        s.maxIndex = static_cast<uint32_t>(k);
      }
      if (d.dTime < s.min) {
        s.min = d.dTime;
        s.minIndex = static_cast<uint32_t>(k);
      }
    } else if (d.dSeq >= 2) {
      // A step of 3 means 2 lost packets, and all 3 are added to the packets expected.
      s.lost += static_cast<uint32_t>(d.dSeq - 1);
      s.packets += static_cast<uint32_t>(d.dSeq);
    } else {
      ++s.misordered;
    }
  }
  s.mean = sum / intervals;
  s.stddev = deviation(sum, squares, intervals);
  s.lossPercent = (static_cast<double>(s.lost) + s.misordered) * 100.0 / s.packets;
  return s;
}

QNTvector2<QNTvknPacketLog::HI> QNTvknPacketLog::histogram(const QNTvector2<Diff>& list,
                                                           int slices) {
  QNTvector2<HI> result;
  const int m = list.count();
  if (m == 0) return result;
  const int s = std::max(slices, 1);
  const double size = static_cast<double>(m) / s;
  // Slice start times are given relative to the first difference in the list.
  const uint64_t origin = list.at(0)->time;
  for (int k = 0; k < s; ++k) {
    const int a = static_cast<int>(k * size);
    const int b = std::min(static_cast<int>(a + size), m);
    HI h{};
    h.count = static_cast<uint32_t>(b - a);
    h.startMs = static_cast<uint32_t>(list.at(a)->time - origin);
    h.min = 1e200;
    int largest = 0;
    double sum = 0;
    double squares = 0;
    for (int e = a; e < b; ++e) {
      const Diff& d = *list.at(e);
      if (d.dSeq > 1) {
        // A gap of dSeq is dSeq - 1 lost packets and this one.
        h.lost += static_cast<uint32_t>(d.dSeq - 1);
        h.packets += static_cast<uint32_t>(d.dSeq);
        largest = std::max(largest, d.dSeq);
      } else {
        // A repeated or backward number counts as one lost packet and one packet here, while
        // summary counts it as misordered and leaves packets alone.
        if (d.dSeq != 1) ++h.lost;
        ++h.packets;
      }
      // Every interval of the slice enters the timing, including those across gaps, unlike in
      // summary.
      sum += d.dTime;
      squares += static_cast<double>(d.dTime) * d.dTime;
      h.max = std::max<double>(h.max, d.dTime);
      h.min = std::min<double>(h.min, d.dTime);
    }
    // Packets missing in the largest gap: a step of 4 gives 3, and a slice without gaps gives -1.
    h.maxGap = largest > 1 ? largest - 1 : -1;
    h.mean = sum / h.count;
    h.stddev = deviation(sum, squares, h.count);
    result.add(h);
  }
  return result;
}
