// Binary record fields through any output device or input source: NUL-terminated
// strings, fixed blocks (also byte-reversed) and fixed text fields, for record files
// such as a call history. Each call returns its device or source so that calls chain.
// Not for text output (QNTprint) and not self-describing: both sides agree on the order.
#pragma once

#include "QNFTlib/strings/QNTastr.h"

class QNTin;
class QNTout;

struct QNTblock {
  void* data;
  int length;
};

// A fixed text field of length characters in a buffer of length + 1 bytes.
struct QNTtextField {
  int length = 0;
  char* data = nullptr;
};

// The text and its NUL in one write; a null text writes a single NUL.
QNTout*& putStringZ(QNTout*& dev, const char* text);
QNTout*& QNFputStringZ(QNTout*& dev, const QNTastrc& s);
// The block's bytes from the last to the first.
QNTout*& putReversed(QNTout*& dev, const QNTblock& block);

// Bytes up to a NUL, the end or an error into s (cleared first).
QNTin& QNFgetStringZ(QNTin& in, QNTastr& s);
QNTin& getRaw8(QNTin& in, void* dst);
// The block read, then reversed in place.
QNTin& getReversed(QNTin& in, const QNTblock& block);
QNTin& getField(QNTin& in, QNTtextField& field);
// Stores buffer and length and terminates buffer[0] and buffer[length].
void initField(QNTtextField& field, char* buffer, int length);
