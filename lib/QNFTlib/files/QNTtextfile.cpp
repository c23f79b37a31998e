/*
 * Connects a printer to its own file member and disconnects it on close, so a second close returns
 * -1.
 */
#include "QNFTlib/files/QNTtextfile.h"

QNTtextfile::QNTtextfile(const char* path, int flags) : file_(path, flags) { setOutput(&file_); }

QNTtextfile::QNTtextfile(FILE* stream) : file_(stream) { setOutput(&file_); }

QNTtextfile::~QNTtextfile() { close(); }

int QNTtextfile::close() {
  if (!file_.isOpen()) return -1;
  // Flushed separately so that a failed flush still lets the file close.
  const bool flushed = file_.flush(false) >= 0;
  const bool closed = file_.close() == 0;
  setOutput(nullptr);
  return flushed && closed ? 0 : -1;
}
