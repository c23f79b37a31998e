// The web-process variable of the Tessline receive stream (TLRCV): a signed stream
// number with the list of the streams on offer ("/tmp/tlstreams", read on use) and the
// transmit-stream variable, whose own stream the receive choices leave out. Not the
// reader of the list: QNTtlStreamList is.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/tessline/QNTtlStreamList.h"

class QNTvarTLinput : public QNTsvarSlong {
 public:
  QNTvarTLinput(int32_t id, const char* name, QNTsvarSlong* transmit);
  ~QNTvarTLinput() override;

  QNTtlStreamList& streams() { return *streams_; }
  QNTsvarSlong* transmit() const { return transmit_; }

 private:
  std::unique_ptr<QNTtlStreamList> streams_;
  QNTsvarSlong* transmit_;
};
