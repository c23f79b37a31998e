// A duration in microseconds, signed 64 bits: the difference of two QNTti64 times and
// the step added to one. Arithmetic has no overflow checks; it wraps around instead of
// being undefined.
//
// Not for absolute times (QNTti64) and not for monotonic deadlines (QNFtickUs values).
#pragma once

#include <compare>
#include <cstdint>

#include "QNFTlib/time/QNTdt64conv.h"

namespace QNNwrap64 {
// Two's-complement sums: an overflow wraps instead of being undefined behaviour.
constexpr int64_t add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr int64_t sub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
constexpr int64_t mul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
}  // namespace QNNwrap64

class QNTdt64 {
 public:
  int64_t d = 0;

  constexpr QNTdt64() = default;
  constexpr explicit QNTdt64(int64_t microseconds) : d(microseconds) {}
  QNTdt64(const QNTdt64conv& conv);  // NOLINT: a builder stands for its duration
  QNTdt64& operator=(const QNTdt64conv& conv);

  QNTdt64& operator+=(QNTdt64 other) {
    d = QNNwrap64::add(d, other.d);
    return *this;
  }
  QNTdt64& operator-=(QNTdt64 other) {
    d = QNNwrap64::sub(d, other.d);
    return *this;
  }
  QNTdt64& operator+=(const QNTdt64conv& conv);
  QNTdt64& operator-=(const QNTdt64conv& conv);

  // The duration in seconds.
  double asSeconds() const { return static_cast<double>(d) / 1e6; }

  friend constexpr QNTdt64 operator+(QNTdt64 a, QNTdt64 b) {
    return QNTdt64(QNNwrap64::add(a.d, b.d));
  }
  friend constexpr QNTdt64 operator-(QNTdt64 a, QNTdt64 b) {
    return QNTdt64(QNNwrap64::sub(a.d, b.d));
  }
  friend constexpr QNTdt64 operator-(QNTdt64 a) { return QNTdt64(QNNwrap64::sub(0, a.d)); }
  friend QNTdt64 operator+(QNTdt64 a, const QNTdt64conv& b);
  friend QNTdt64 operator-(QNTdt64 a, const QNTdt64conv& b);
  constexpr auto operator<=>(const QNTdt64&) const = default;
};
