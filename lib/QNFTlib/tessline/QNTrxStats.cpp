/*
 * Fills a receive report from a core-link message and prints it as one line, either to a given
 * print object or, through a temporary one, to a stdio stream.
 */
#include "QNFTlib/tessline/QNTrxStats.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNToutHandle.h"
#include "QNFTlib/print/QNTprint.h"

namespace {
void take(QNTudpcommMsg& msg, int32_t& field) {
  uint32_t v = 0;
  if (msg.getU32(v)) field = static_cast<int32_t>(v);
}
}  // namespace

QNTudpcommMsg& QNTrxStats::decode(QNTudpcommMsg& msg, int64_t timeUs) {
  int32_t skipped = 0;
  // The list must stay in the message's item order, which differs from the order of the members.
  for (int32_t* field :
       {&skipped, &lost, &buffered, &dropped, &concealed, &frames, &aux, &minBuffered}) {
    take(msg, *field);
  }
  time = timeUs;
  return msg;
}

void QNTrxStats::print(QNTprint& p) const {
  p << QNmLock << "RAW: nfr=" << frames << " conc=" << concealed << " drop=" << dropped
    << " lost=" << lost << " buffd=" << buffered << " minbuf=" << minBuffered << QNmNl << QNmUnlock;
}

void QNTrxStats::print(FILE* stream) const {
  QNToutHandle device(stream);
  QNTprint p(&device);
  print(p);
  p.flush(false);
}
