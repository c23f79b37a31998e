/*
 * Turns a name into an alias by swapping its base part for eight hexadecimal digits from a
 * subtractive generator, and keeps the pair in records_, sorted by the drawn key. makeUnique drops
 * stale records, draws a key and inserts where upperBound points; lookup parses the digits back
 * into a key and walks down from the same bound. Both rely on basePart cutting a name and its
 * alias at matching places.
 */
#include "QNFTlib/alias/QNTuniqueFiles.h"

#include <cstdio>
#include <memory>
#include <new>

#include "QNFTlib/base/QNFtickUs.h"

namespace {

// Where the base part of a name lies: between the last separator (or the start) and
// the last dot, or to the end when that dot does not come after the base's start.
struct BasePart {
  int from;
  int to;
};

// "/a/song.mp3" gives 3 to 7; ".conf" gives 0 to 5, since a dot at the start of the base begins no
// extension.
BasePart basePart(const QNTastrc& name) {
  const int separator = name.findLastOf("/\\");
  const int from = separator + 1;
  const int dot = name.findLastOf(".");
  return {from, dot > from ? dot : name.length()};
}

// name with its base part replaced by with.
QNTastr replaceBase(const QNTastrc& name, const QNTastrc& with) {
  QNTastr result(name);
  const BasePart base = basePart(name);
  result.replaceRange(base.from, base.to - base.from, with);
  return result;
}

}  // namespace

QNTuniqueFiles::QNTuniqueFiles() {
  seed(0);
  seed(static_cast<uint32_t>(QNFtickUs()));
}

void QNTuniqueFiles::seed(uint32_t s) {
  for (int i = 0; i < 54; ++i) state_[i] = s;
  uint32_t mj = s;
  uint32_t mk = 1;
  // 21 and 55 share no factor, so the 54 steps hit different slots and miss just (21 * 54) % 55 =
  // 34, which keeps s from the fill above.
  for (int i = 0; i < 54; ++i) {
    state_[(21 * i) % 55] = mk;
    const uint32_t next = mj - mk;
    mj = mk;
    mk = next;
  }
  for (int pass = 0; pass < 4; ++pass) {
    for (int k = 0; k < 55; ++k) state_[k] -= state_[(k + 31) % 55];
  }
  drawIndex_ = 0;
  lagIndex_ = 31;
}

// The two indices stay 31 apart modulo 55: the first draw after seeding does state_[1] -=
// state_[32].
uint32_t QNTuniqueFiles::draw() {
  drawIndex_ = (drawIndex_ + 1) % 55;
  lagIndex_ = (lagIndex_ + 1) % 55;
  state_[drawIndex_] -= state_[lagIndex_];
  return state_[drawIndex_];
}

void QNTuniqueFiles::dropExpired(int64_t now) {
  // The order is by key, not by expiry, so the whole list is checked, from the top so that a
  // removal does not move records still to be visited.
  for (int i = records_.count() - 1; i >= 0; --i) {
    if (records_.at(i)->expiry <= now) records_.remove(i);
  }
}

// Below lo no key is greater than key, from hi on all are. Keys 5, 9, 9, 12 and key 9: mid 2 moves
// lo to 3, mid 3 moves hi to 3, result 3.
int QNTuniqueFiles::upperBound(uint32_t key) const {
  const CmpSecr1 keyBefore(key);
  int lo = 0;
  int hi = records_.count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (keyBefore.less(*records_.at(mid)))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

QNTastr QNTuniqueFiles::makeUnique(const QNTastrc& name) {
  if (name.isEmpty()) return QNTastr();
  const int64_t now = QNFtickUs();
  // Has to come before upperBound, because removals would make a position found earlier wrong.
  dropExpired(now);
  const uint32_t key = draw();
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", key);
  auto record =
      std::make_unique<SR>(SR{key, QNTastr(name), replaceBase(name, digits), now + kLifetimeUs});
  QNTastr alias = record->alias;
  SR** slot = records_.insertSlot(upperBound(key));
  if (slot == nullptr) throw std::bad_alloc();
  *slot = record.release();
  return alias;
}

QNTastr QNTuniqueFiles::lookup(const QNTastrc& alias) {
  if (alias.isEmpty()) return QNTastr();
  const BasePart base = basePart(alias);
  QNTastr digits = QNTastr::midRange(alias, base.from, base.to);
  int64_t value = 0;
  if (digits.isEmpty() || digits.toInt64(&value, 16) != 0) return QNTastr();
  // Nine digits such as 10012ABCD are cut to key 0012ABCD here; the comparison of the whole alias
  // below still refuses them.
  const uint32_t key = static_cast<uint32_t>(value);
  const int64_t now = QNFtickUs();
  // Equal keys lie together; the one inserted last comes first from the top.
  for (int i = upperBound(key) - 1; i >= 0 && records_.at(i)->key == key; --i) {
    const SR& r = *records_.at(i);
    if (r.expiry > now && r.alias.equals(alias)) return r.name;
  }
  return QNTastr();
}
