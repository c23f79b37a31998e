/*
 * Each valid state word is compared with the one before it, and the differences become events in a
 * ring that get and countRun empty from the oldest end. Within one word the main knob's steps are
 * queued first, then the headphone knob's, then the keys in table order. The previous word and
 * knob positions move on even when the ring is full, so a lost event is not reported again.
 */
#include "graphics/CHfpKeyRing.h"

namespace {

struct KeyBit {
  int bit;
  int16_t code;
};

// In the order the bits are examined.
constexpr KeyBit kKeyBits[] = {{0, 17}, {1, 18}, {2, 15}, {3, 16},  {4, 1},   {5, 4},
                               {6, 7},  {7, 10}, {8, 2},  {9, 5},   {10, 8},  {11, 0},
                               {12, 3}, {13, 6}, {14, 9}, {15, 11}, {23, 19}, {31, 14}};

// Bits 0 to 15 read 1 when released, bits 23 and 31 read 1 when pressed.
bool showsReleased(uint32_t word, int bit) {
  const bool set = (word >> bit & 1) != 0;
  return bit < 16 ? set : !set;
}

}  // namespace

int CHfpKeyRing::codeOfBit(int bit) {
  for (const KeyBit& k : kKeyBits) {
    if (k.bit == bit) return k.code;
  }
  return -1;
}

void CHfpKeyRing::setRevision(int cpldVersion) { modulus_ = cpldVersion < 8 ? 16 : 64; }

void CHfpKeyRing::push(int16_t code) {
  // One slot stays free, because equal indexes mean empty; 20 slots therefore hold 19 events, and
  // when full it is the newest that is dropped.
  const int next = (write_ + 1) % kSlots;
  if (next == read_) return;  // full: the event is lost
  events_[write_] = code;
  write_ = next;
}

void CHfpKeyRing::feedEncoder(int32_t now, int32_t& last, int16_t forward, int16_t back) {
  if (now == last) return;
  int32_t d = now - last;
  // Undoes the wrap at the end of the knob's range. With modulus 16, going from 15 to 1 gives -14
  // and becomes +2, two steps forward; going from 1 to 15 gives 14 and becomes -2.
  if (last < 3 && now >= modulus_ - 3) d -= modulus_;
  if (now < 3 && last >= modulus_ - 3) d += modulus_;
  // Stored before the jump test, so that after a dropped jump counting goes on from the new
  // position. With modulus 16 up to 6 steps either way are accepted, with 64 up to 30.
  last = now;
  // A jump this far is a missed reading, not a turn.
  if (d == 0 || d < 2 - modulus_ / 2 || d > modulus_ / 2 - 2) return;
  for (int32_t i = 0; i < (d > 0 ? d : -d); ++i) push(d > 0 ? forward : back);
}

int CHfpKeyRing::feed(uint32_t word) {
  if ((word & kInvalidSample) != 0) {
    // The previous state is left alone, so a change hidden by this sample is found in the next
    // valid word.
    ++discarded_;
    return queued();
  }
  const auto a = static_cast<int32_t>(word >> 24 & 0x7F);
  const auto b = static_cast<int32_t>(word >> 16 & 0x7F);
  // The first word only sets where the knobs stand, as there is no earlier position to count from.
  // Keys are compared with the nothing-pressed word, so one already held down is reported as
  // pressed.
  if (first_) {
    lastA_ = a;
    lastB_ = b;
    first_ = false;
  } else {
    feedEncoder(a, lastA_, kMainForward, kMainBack);
    feedEncoder(b, lastB_, kHeadphoneForward, kHeadphoneBack);
  }
  for (const KeyBit& k : kKeyBits) {
    // The exclusive or leaves a 1 where a bit changed. Bit 0 falling to 0 queues 17, and its
    // return to 1 queues 17 + 0x100 = 273.
    if (((word ^ lastWord_) >> k.bit & 1) == 0) continue;
    push(static_cast<int16_t>(showsReleased(word, k.bit) ? k.code + kReleased : k.code));
  }
  lastWord_ = word;
  return queued();
}

int16_t CHfpKeyRing::get() {
  if (read_ == write_) return -1;
  const int16_t code = events_[read_];
  read_ = (read_ + 1) % kSlots;
  return code;
}

int CHfpKeyRing::countRun(int code) {
  if (read_ == write_ || events_[read_] != code) return 0;
  int n = 0;
  // Lets a caller take a fast turn in one go: for 13, 13, 13, 5 countRun(13) returns 3 and leaves
  // the 5 as the oldest event.
  while (read_ != write_ && events_[read_] == code) {
    read_ = (read_ + 1) % kSlots;
    ++n;
  }
  return n;
}
