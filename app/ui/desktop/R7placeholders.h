// A window without controls of its own, the base the desktop's windows were stood in by
// until each screen was built; every window of the table is built now.
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/AESinfo.h"
#include "app/common/Buddy.h"
#include "app/common/IfcStatus.h"
#include "app/common/WifiScanResult.h"
#include "app/ui/framework/R7win.h"
#include "widgets/QNTtlStrmMgrFile.h"
#include "widgets/WICtimer.h"

// A window without controls of its own: buttons never reach it.
class R7placeholderWin : public R7win {
 public:
  using R7win::R7win;
  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
};
