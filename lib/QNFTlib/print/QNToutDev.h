// A character output device on a standard I/O stream (stdout, stderr): the device the
// shell and the log collector put their global printers on. In CR-LF mode a line feed
// goes out as CR LF unless a CR came just before it, as a terminal console expects.
// Not buffered of its own: the stream buffers, flush flushes it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "QNFTlib/print/QNTout.h"

class QNToutDev : public QNTout {
 public:
  explicit QNToutDev(FILE* stream) : stream_(stream) {}

  int putc(int c) override;
  int puts(const char* text) override;
  int flush(bool sync) override;
  bool isFull() override { return false; }
  // The characters of the text from the last to the first.
  int putsReversed(const char* text);

  void setCrLf(bool on) { crLf_ = on ? 1 : 0; }
  bool crLf() const { return crLf_ != 0; }
  // Characters written, the CRs added included.
  uint32_t count() const { return count_; }

 private:
  FILE* stream_;
  uint8_t crLf_ = 0;
  uint8_t lastWasCr_ = 0;
  uint32_t count_ = 0;
};
