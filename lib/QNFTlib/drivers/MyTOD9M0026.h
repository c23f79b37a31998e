// The controller of identification byte "<" bound to the front-panel link.
#pragma once

#include "QNFTlib/drivers/CHTOD9M0026.h"
#include "QNFTlib/drivers/CHfplinkBound.h"

class MyTOD9M0026 : public CHfplinkBound<CHTOD9M0026> {
 public:
  using CHfplinkBound::CHfplinkBound;
};
