// A picture byte source that opens a named file (a unit path) and closes it again.
// Not for streams the caller keeps (QNTpicSrcFILE).
#pragma once

#include "QNFTlib/picture/QNTpicSrcFILE.h"

class QNTpicSrcFilnam : public QNTpicSrcFILE {
 public:
  explicit QNTpicSrcFilnam(const char* fileName);
  ~QNTpicSrcFilnam() override;
};
