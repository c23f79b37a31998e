// A printer on a file of its own: formatted text written to a QNTfileout that the
// printer owns and flushes and closes when it ends. Not for binary records (write
// through QNTfileout) and not a log.
#pragma once

#include <cstdio>

#include "QNFTlib/files/QNTfileout.h"
#include "QNFTlib/print/QNTprint.h"

class QNTtextfile : public QNTprint {
 public:
  // Opens the path as QNTfileout::open does.
  QNTtextfile(const char* path, int flags);
  // Takes over an open stream.
  explicit QNTtextfile(FILE* stream);
  ~QNTtextfile() override;

  bool isOpen() const { return file_.isOpen(); }
  // Flushes and closes: 0, or -1 when writing or closing failed (or nothing was open).
  int close();

 private:
  QNTfileout file_;
};
