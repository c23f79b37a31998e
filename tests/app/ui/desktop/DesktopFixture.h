// What the desktop's tests in this process share: the front panel on the simulated board
// with every window built, a widget-timer host the test moves by hand, and the model's
// link on a stand-in of the core that keeps what the windows send.
#pragma once

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "app/common/IPClogger.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/UiFixture.h"
#include "app/ui/process/UIfrontpanel.h"
#include "support/UnitRoot.h"

namespace uitest {

class DesktopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.setLogMode(0);
    panel_ = std::make_unique<UIfrontpanel>(&log_, [] { return int64_t{0}; });
    ASSERT_EQ(panel_->open(0), 0);
    panel_->buildUi();
    d_ = panel_->desktop();
    model_ = d_->sysifc;
    ASSERT_TRUE(core_.attach(link_));
    model_->coreLink = &link_;
  }
  void TearDown() override {
    model_->coreLink = nullptr;
    panel_.reset();
  }

  qntest::UnitRoot root_;
  ManualTimerHost host_;
  IPClogger log_{"UI"};
  std::unique_ptr<UIfrontpanel> panel_;
  R7desktop* d_ = nullptr;
  R7sysifc* model_ = nullptr;
  CoreStandIn core_;
  QNTudpClient link_;
};

}  // namespace uitest
