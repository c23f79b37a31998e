/*
 * Moves binary record fields between memory and a device or source. The fixed-size readers share
 * one helper that zero-fills whatever a short read leaves, so they report no error themselves.
 * Every function hands back its device or source for chaining.
 */
#include "QNFTlib/files/QNTrecordIO.h"

#include <algorithm>
#include <cstring>

#include "QNFTlib/files/QNTin.h"
#include "QNFTlib/print/QNTout.h"

namespace {

// Reads length bytes; what the source could not give is zeroed, so a short record
// never leaves stale bytes behind.
int readFully(QNTin& in, void* data, int length) {
  const int got = in.read(data, length);
  // A negative read result counts as 0 bytes, so the whole buffer is then zeroed.
  const int kept = std::max(got, 0);
  if (kept < length)
    std::memset(static_cast<char*>(data) + kept, 0, static_cast<size_t>(length - kept));
  return kept;
}

}  // namespace

QNTout*& putStringZ(QNTout*& dev, const char* text) {
  if (text == nullptr) {
    dev->putc(0);
  } else {
    (void)dev->write(text, static_cast<int>(std::strlen(text)) + 1);
  }
  return dev;
}

QNTout*& QNFputStringZ(QNTout*& dev, const QNTastrc& s) {
  (void)dev->write(s.text(), s.length() + 1);
  return dev;
}

QNTout*& putReversed(QNTout*& dev, const QNTblock& block) {
  const auto* bytes = static_cast<const unsigned char*>(block.data);
  for (int i = block.length - 1; i >= 0; --i) dev->putc(bytes[i]);
  return dev;
}

QNTin& QNFgetStringZ(QNTin& in, QNTastr& s) {
  s.clear();
  // Stops at 0 or a negative value; the NUL is consumed, so the next field starts right after it.
  for (int c = in.getc(); c >= 1; c = in.getc()) s.appendChar(c);
  return in;
}

QNTin& getRaw8(QNTin& in, void* dst) {
  if (dst != nullptr) readFully(in, dst, 8);
  return in;
}

QNTin& getReversed(QNTin& in, const QNTblock& block) {
  if (block.data == nullptr || block.length < 1) return in;
  readFully(in, block.data, block.length);
  auto* bytes = static_cast<unsigned char*>(block.data);
  // Zero fill ends up in front: 4 bytes wanted, A B read, gives 0 0 B A.
  std::reverse(bytes, bytes + block.length);
  return in;
}

QNTin& getField(QNTin& in, QNTtextField& field) {
  if (field.data == nullptr || field.length < 1) return in;
  readFully(in, field.data, field.length);
  // Index length lies one past the field's characters, hence the buffer of length + 1 bytes.
  field.data[field.length] = '\0';
  return in;
}

void initField(QNTtextField& field, char* buffer, int length) {
  field.data = buffer;
  field.length = length;
  if (buffer == nullptr || length < 0) return;
  buffer[0] = '\0';
  buffer[length] = '\0';
}
