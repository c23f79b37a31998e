// The web-process variable of the Tessline receive stream (TLRCV): a signed stream
// number with the list of the streams on offer ("/tmp/tlstreams", read on use) and the
// transmit-stream variable, whose own stream the receive choices leave out. Not the
// reader of the list: QNTtlStreamList is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/tessline/QNTtlStreamList.h"

class QNTvarTLinput : public QNTsvarSlong {
 public:
  // One choice of the receive-stream list: the stream number in decimal and its label.
  struct LI {
    QNTastr value;
    QNTastr label;
  };
  QNTvarTLinput(int32_t id, const char* name, QNTsvarSlong* transmit);
  ~QNTvarTLinput() override;

  // Fills choices with the streams on offer (the list reloaded when its file changed),
  // "Disable Tessline input" as stream 0 and the current value as "Unknown" when the
  // list lacks it, ordered by the absolute stream number, without the transmit stream
  // (unless that is 0). The index of the current value's choice, or -1.
  int makeChoices(std::vector<LI>& choices);
  QNTtlStreamList& streams() { return *streams_; }
  QNTsvarSlong* transmit() const { return transmit_; }

 private:
  std::unique_ptr<QNTtlStreamList> streams_;
  QNTsvarSlong* transmit_;
};
