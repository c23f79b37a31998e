// The pause of the phonebook writer as a timer of the select loop: armed by the store
// when a list arrives, it writes the list waiting then, so the loop keeps answering the
// hub meanwhile. Idle otherwise. Not the 3-second poll.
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
