/*
 * Lets any duration builder stand in for a duration: each function calls value() once, then copies
 * its count or uses the header's wrapping arithmetic.
 */
#include "QNFTlib/time/QNTdt64.h"

QNTdt64::QNTdt64(const QNTdt64conv& conv) : d(conv.value().d) {}

QNTdt64& QNTdt64::operator=(const QNTdt64conv& conv) {
  d = conv.value().d;
  return *this;
}

QNTdt64& QNTdt64::operator+=(const QNTdt64conv& conv) { return *this += conv.value(); }

QNTdt64& QNTdt64::operator-=(const QNTdt64conv& conv) { return *this -= conv.value(); }

QNTdt64 operator+(QNTdt64 a, const QNTdt64conv& b) { return a + b.value(); }

QNTdt64 operator-(QNTdt64 a, const QNTdt64conv& b) { return a - b.value(); }
