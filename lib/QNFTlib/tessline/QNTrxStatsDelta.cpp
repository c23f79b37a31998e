#include "QNFTlib/tessline/QNTrxStatsDelta.h"

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNToutHandle.h"
#include "QNFTlib/print/QNTprint.h"

int QNTrxStatsDelta::lossPercent() const {
  if (frames == 0) return intervalUs > 0 ? 100 : 0;
  // In 64 bits: the fields of a delta that was set by hand may be anything.
  return static_cast<int>((int64_t{lost} + dropped + concealed) * 100 / frames);
}

void QNTrxStatsDelta::print(QNTprint& p) const {
  p << QNmLock << "DIFF: dfr=" << frames << " lost=" << lost << " drop=" << dropped
    << " conc=" << concealed << " buffd=" << buffered << QNmNl << QNmUnlock;
}

void QNTrxStatsDelta::print(FILE* stream) const {
  QNToutHandle device(stream);
  QNTprint p(&device);
  print(p);
  p.flush(false);
}
