// The web unit of the harness with its password set: what the tests of the running web
// application share.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebClient.h"
#include "support/WebUnit.h"

namespace qntest {

inline constexpr uint32_t kSysvarUpdate = 15;
inline const std::vector<std::string> kAuth{"-u", "admin:s3cret"};

class WebApp : public ::testing::Test {
 protected:
  void start() {
    using namespace std::chrono_literals;
    unit_ = std::make_unique<WebUnit>();
    UnitDriver& shell = unit_->driver();
    ASSERT_TRUE(shell.attached());
    ASSERT_TRUE(shell.send(kSysvarUpdate, textItem(0, "s3cret") + textItem(2, "Studio_A")));
    ASSERT_TRUE(waitUntil(
        "the password in html", [] { return curl("/system", kAuth).code == "200"; }, 10s));
  }
  std::unique_ptr<WebUnit> unit_;
};

}  // namespace qntest
