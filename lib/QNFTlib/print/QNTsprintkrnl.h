// A printer that writes into a text buffer it can show (the buffer printers): adds the
// text, its length and clearing to the printer, and uses setLevel to set the write
// position. Not a device: its output is the buffer of the concrete form.
#pragma once

#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/print/QNTtextarray.h"

class QNTsprintkrnl : public QNTprint, public QNTtextarray {
 public:
  using QNTprint::QNTprint;

  QNTprint& setLevel(int pos) override = 0;
  const char* text() const override = 0;
  virtual void clear() = 0;
  virtual int length() const = 0;
};
