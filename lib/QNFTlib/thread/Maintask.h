// The thread object of the process's main thread: a static object that QNFptinit
// registers, so the main thread has a name and can own mutexes. Not startable: run()
// does nothing and the handle stays 0.
#pragma once

#include "QNFTlib/thread/QNTpthreadBase.h"

class Maintask : public QNTpthreadBase {
 public:
  Maintask() = default;

 protected:
  void body() override {}
};
