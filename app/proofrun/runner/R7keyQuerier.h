// Reads the front panel's keys before the front-panel test owns the panel: the start
// key check of the program. Its own CPLD holder and key ring; not a panel (no display).
#pragma once

#include "QNFTlib/drivers/CHmainCPLD.h"
#include "graphics/CHfpKeyRing.h"

class R7keyQuerier {
 public:
  R7keyQuerier() = default;
  R7keyQuerier(const R7keyQuerier&) = delete;
  R7keyQuerier& operator=(const R7keyQuerier&) = delete;

  // 0, or the probe's code (kCpldNoIoAccess without port access).
  [[nodiscard]] int open();
  // The oldest key code after one read of the panel, -1 when none; a code with
  // CHfpKeyRing::kReleased set is a release.
  int getKey();
  // Lets go of the link and the CPLD interface.
  void release() { cpld_.releaseHardware(); }

 private:
  CHfpKeyRing keyRing_;
  CHmainCPLD cpld_;
  bool opened_ = false;
};

// The start-key check: true when key 19 or key 7 comes within five polls 100 ms apart,
// and also when the panel cannot be read ("Key querier init error " and the code on
// standard output), so that the tests then run without it.
bool R7startKeyPressed();
