// The CPLD interface of a board without a known CPLD: a fake link, nothing driven.
#pragma once

#include "QNFTlib/drivers/CHCPLDinterface_r7.h"

class MymainCPLD_fake : public CHCPLDinterface_r7 {
 public:
  CHfplinkR7* createFplink() override;
};
