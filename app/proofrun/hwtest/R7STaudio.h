// The analog audio test, not carried by this build yet: it reports "Not running".
#pragma once

#include "proofrun/hwtest/R7STplaceholder.h"

class R7STaudio : public R7STplaceholder {
 public:
  explicit R7STaudio(bool micBoost) : micBoost_(micBoost) {}
  bool micBoost() const { return micBoost_; }

 private:
  bool micBoost_;
};
