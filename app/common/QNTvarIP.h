// A web-process variable holding an IPv4 address as an unsigned 32-bit value (the
// first number of the dotted text in the most significant byte), shown and edited as a
// dotted quad. Not a resolver: a host name is refused like any other text.
#pragma once

#include "QNFTlib/sysvar/QNTsvarUlong.h"

class QNTvarIP : public QNTsvarUlong {
 public:
  using QNTsvarUlong::QNTsvarUlong;

  // "a.b.c.d", a being bits 31..24 of the value.
  QNTastr getText() const override;
  // Only a strict dotted quad (four numbers 0..255, single dots, nothing after the
  // fourth) is taken, through the agent protocol: 1; any other text 0, value unchanged.
  int setText(const QNTastrc& text) override;
};
