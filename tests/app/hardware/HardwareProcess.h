// The built core and hardware on a fresh unit root, for the integration tests of the
// hardware process: a store client that sends variables, a UI client that sees the
// status messages, and helpers for the messages of the test. Only inside the test's
// private network namespace (QN_IN_PRIVATE_NETWORK).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"

namespace hwtest {

using qntest::kCodec;
using qntest::kHardware;
using qntest::kHTML;
using qntest::kShell;
using qntest::kStorage;
using qntest::kUI;

// The next message of that code within the deadline (its whole payload), else "".
std::string waitCode(QNTudpClient& client, uint32_t code, int timeoutMs = 5000);
std::string item(uint32_t id, char letter, const std::string& value);
std::string textItem(uint32_t id, const std::string& text);
std::string block(uint32_t id, const std::string& bytes);
void send(QNTudpClient& client, const std::string& payload, int destination);

struct HardwareOptions {
  // A console device file in the unit root, so that the beeper opens.
  bool console = false;
  // Programs the hardware process runs under (strace and its options).
  std::vector<std::string> launcher;
};

class HardwareUnit {
 public:
  explicit HardwareUnit(const HardwareOptions& options = {});
  std::string output();
  // Variables as the store sends them, which the hub hands on to hardware.
  void variables(const std::string& items);

  qntest::CoreUnit unit;
  std::unique_ptr<QNTudpClient> storage, ui;
  std::unique_ptr<qntest::Program> hardware;
};

}  // namespace hwtest
