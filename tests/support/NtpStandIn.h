// A stand-in NTP server for one test (tests/support/ntp_standin.py under Debian's
// python3), on UDP port 123 of 127.0.0.1 inside the test's private network namespace
// (QN_IN_PRIVATE_NETWORK), whose loopback it brings up. Options as the script takes
// them ("--offset-us", "3000000", ...). Stopped when the object ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace qntest {

class NtpStandIn {
 public:
  NtpStandIn(const UnitRoot& root, const std::vector<std::string>& options);
  // Whether the server was bound within its start-up deadline.
  bool ready() const { return ready_; }
  // ntpdig's offset (server minus local clock, seconds) against the stand-in, or
  // false when it gave none.
  static bool ntpdigOffset(double& offset);

 private:
  std::unique_ptr<Program> program_;
  bool ready_ = false;
};

}  // namespace qntest
