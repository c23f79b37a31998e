/*
 * Two kinds of lookup turn a raw key into a logical code, one by its index in a list and one by
 * explicit pairs. Both search the table first and only then try the run that extends the last
 * entry, so a listed key wins over the run. The shared translators at the end hold just a pointer
 * and a run length, which is why their tables have static storage.
 */
#include "widgets/WICkeyxlt.h"

namespace {

// An entry that only reserves its index.
constexpr int32_t kReserved = -2;

}  // namespace

int WICkeyxlt1::translate(const WICkeyMsg& message) const {
  if (list == nullptr) return -1;
  const int64_t k = message.code;
  int32_t n = 0;
  for (; list[n] != -1; ++n) {
    // Without the second test a message with code -2 would match a reserved slot.
    if (list[n] == k && list[n] != kReserved) return n;
  }
  if (run <= 0 || n == 0) return -1;
  // n - 1 is the index of the last entry. In the IP entry table that is key 0 at index 8 with a
  // run of 10, so key 7 gives 15, and key 10 falls outside and gives -1.
  const int64_t d = k - list[n - 1];
  return d >= 0 && d < run ? static_cast<int>(n - 1 + d) : -1;
}

int WICkeyxlt2::translate(const WICkeyMsg& message) const {
  if (pairs == nullptr) return -1;
  const int64_t k = message.code;
  const Pair* last = nullptr;
  // Both halves must be negative to end the table; a pair with only one negative value is an
  // ordinary entry.
  for (const Pair* p = pairs; p->key >= 0 || p->code >= 0; ++p) {
    if (p->key == k) return p->code;
    last = p;
  }
  if (run <= 0 || last == nullptr) return -1;
  const int64_t d = k - last->key;
  return d >= 0 && d < run ? static_cast<int>(last->code + d) : -1;
}

namespace {

constexpr int32_t kWindowKeys[] = {13, 12, 4096, 15, 1, 16, 17, 18, -1};
constexpr int32_t kButtonKeys[] = {14, -2, -1};
// The reserved slot keeps key 15 at code 2, as in the list and entry tables. Removing it would
// shift the codes of all later keys.
constexpr int32_t kSelectorKeys[] = {14, -2, 15, 13, 12, -1};
constexpr int32_t kListKeys[] = {14, -2, 15, 13, 12, -1};
constexpr int32_t kIpEntryKeys[] = {14, -2, 15, 12, 13, -2, -2, -2, 0, -1};
constexpr int32_t kTextEntryKeys[] = {14, -2, 15, -2, 13, -2, -2, -2, 12, 0, -1};
constexpr int32_t kSpareAKeys[] = {14, -2, 15, 12, 13, -2, -2, -2, -1};
constexpr int32_t kSpareBKeys[] = {13, 12, 4096, 15, 32, -1};
constexpr WICkeyxlt2::Pair kNumberEntryPairs[] = {{14, 0}, {15, 2}, {13, 4},
                                                  {12, 8}, {0, 25}, {-1, -1}};
// A run can only give rising codes, so keys 10 and 11, which map to 24 and 23, need pairs of their
// own.
constexpr WICkeyxlt2::Pair kDigitEntryPairs[] = {
    {14, 0}, {15, 2}, {13, 4}, {12, 8}, {0, 25}, {1, 26},  {2, 27},  {3, 28}, {4, 29},
    {5, 30}, {6, 31}, {7, 32}, {8, 33}, {9, 34}, {10, 24}, {11, 23}, {-1, -1}};
constexpr WICkeyxlt2::Pair kListJumpPairs[] = {{14, 0}, {15, 2}, {13, 3}, {12, 4}, {2, 32},
                                               {3, 68}, {4, 71}, {5, 74}, {6, 77}, {7, 80},
                                               {8, 84}, {9, 87}, {-1, -1}};

}  // namespace

// Constant-initialised, so they exist before any constructor of another file runs.
constinit const WICkeyxlt1 WICxltWindow(kWindowKeys, 0);
constinit const WICkeyxlt1 WICxltButton(kButtonKeys, 0);
constinit const WICkeyxlt1 WICxltSelector(kSelectorKeys, 0);
constinit const WICkeyxlt1 WICxltList(kListKeys, 0);
constinit const WICkeyxlt2 WICxltListJump(kListJumpPairs, 0);
constinit const WICkeyxlt1 WICxltIPentry(kIpEntryKeys, 10);
constinit const WICkeyxlt1 WICxltTextEntry(kTextEntryKeys, 12);
constinit const WICkeyxlt2 WICxltNumberEntry(kNumberEntryPairs, 10);
constinit const WICkeyxlt2 WICxltDigitEntry(kDigitEntryPairs, 0);
constinit const WICkeyxlt1 WICxltSpareA(kSpareAKeys, 0);
constinit const WICkeyxlt1 WICxltSpareB(kSpareBKeys, 0);
