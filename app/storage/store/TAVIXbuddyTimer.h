// The configuration store's deferred writes as a timer of the select loop: the pause of
// the phonebook writer and its retries after a failed write, and the window of the live
// network files. Armed by the store when one of them waits, so the loop keeps answering
// the hub meanwhile; idle otherwise. Not the 3-second poll.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselTim.h"

class MyStore;

class TAVIXbuddyTimer : public QNTselTim {
 public:
  explicit TAVIXbuddyTimer(MyStore& store) : store_(&store) {}
  int64_t onTimer(int64_t now) override;

 private:
  MyStore* store_;
};
