/*
 * Ends the current line before the base class flushes the stream.
 */
#include "QNFTlib/print/Dbgdev.h"

int Dbgdev::flush(bool sync) {
  putc('\n');
  return QNToutHandle::flush(sync);
}
