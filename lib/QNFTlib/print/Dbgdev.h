// The debug device: standard output with CR LF line ends, whose flush ends the current
// line first. Not for logs that leave the process: those go through the log client.
#pragma once

#include "QNFTlib/print/QNToutHandle.h"

class Dbgdev : public QNToutHandle {
 public:
  explicit Dbgdev(FILE* stream = stdout, bool crlf = true) : QNToutHandle(stream, crlf) {}
  ~Dbgdev() override { leaveFanOuts(); }

  // A newline through putc, then the stream is flushed.
  int flush(bool sync) override;
};
