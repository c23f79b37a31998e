// The controller of identification byte "=" bound to the front-panel link.
#pragma once

#include "QNFTlib/drivers/CHOEL1M4005.h"
#include "QNFTlib/drivers/CHfplinkBound.h"

class MyOEL1M4005 : public CHfplinkBound<CHOEL1M4005> {
 public:
  using CHfplinkBound::CHfplinkBound;
};
