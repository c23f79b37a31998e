// The string that is also a printer: everything streamed into it is appended to its own
// text, and it is used as a QNTastr wherever one is expected (a copy shares its block).
// Not a bounded buffer: for a caller's array use QNTbufprint.
#pragma once

#include "QNFTlib/print/QNTastrdevext.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTastrs : public QNTprint, public QNTastr {
 public:
  QNTastrs();

  // Assigning replaces the text; the printer keeps appending to it.
  using QNTastr::operator=;

 private:
  // Destroyed first, before the string it writes to.
  QNTastrdevext device_;
};
