// The step list shared with the status web server's thread: lock() holds an unnamed
// recursive mutex of the thread library, so a redraw that runs inside a change may
// read the list again.
#pragma once

#include "QNFTlib/thread/QNTptmutex.h"
#include "renewer/update/QNTvknSwState.h"

class QNTvknSwStatePT : public QNTvknSwState {
 public:
  void lock(bool on) override;

 private:
  QNTptmutex mutex_;
};
