/*
 * Joins two pseudo-terminals under the unit's device folder with a helper process: socat for a
 * plain cable, a Python forwarder for a faulty one. The constructor only launches the helper, so a
 * test waits for the links before opening them. Link paths are worked out from the current unit
 * root at every call, so that root must stay the same until the cable is unplugged.
 */
#include "support/SerialLoop.h"

#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/board/Board.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace qntest {
namespace {

const char* faultName(SerialLoop::Fault fault) {
  switch (fault) {
    case SerialLoop::Fault::extra: return "extra";
    case SerialLoop::Fault::drop: return "drop";
    case SerialLoop::Fault::hangup: return "hangup";
    case SerialLoop::Fault::late: return "late";
    case SerialLoop::Fault::none: break;
  }
  return "none";
}

}  // namespace

std::string SerialLoop::link(int n) {
  return platform::unitPath("/dev/ttyUSB" + std::to_string(n));
}

SerialLoop::SerialLoop(int first, int second, Fault fault, int count)
    : first_(first), second_(second), fault_(fault) {
  // The folder must exist before the helper makes its links there.
  std::filesystem::create_directories(platform::unitPath("/dev"));
  const std::string output = platform::unitPath("/var/log/serial-loop-" + std::to_string(first) +
                                                "-" + std::to_string(second) + ".out");
  std::vector<std::string> args;
  std::string program;
  if (fault == Fault::none) {
    // No raw option: the terminals start as a fresh port does, cooked, until the test
    // under test sets them up.
    program = "/usr/bin/socat";
    args = {"pty,link=" + link(first), "pty,link=" + link(second)};
  } else {
    program = "/usr/bin/python3";
    args = {std::string(QN_SOURCE_DIR) + "/tests/support/serial_forwarder.py", link(first),
            link(second), faultName(fault), std::to_string(count)};
  }
  cable_ = std::make_unique<Program>(program, args, output);
}

SerialLoop::~SerialLoop() { unplug(); }

bool SerialLoop::ready(std::chrono::milliseconds deadline) const {
  // A late cable counts as ready with its first link alone, so the test can watch the second one
  // arrive.
  const bool both = fault_ != Fault::late;
  return waitUntil(
      "the serial loop's links",
      [&] {
        // exists follows the link, so one whose terminal is gone counts as absent.
        return std::filesystem::exists(link(first_)) &&
               (!both || std::filesystem::exists(link(second_)));
      },
      deadline);
}

void SerialLoop::unplug() {
  // Makes a second call harmless, as when the destructor follows an earlier unplug.
  if (cable_ == nullptr) return;
  (void)cable_->signal(SIGTERM);
  (void)cable_->wait(std::chrono::seconds(5));
  cable_.reset();
  // Errors are dropped because this also runs from the destructor, which must not throw.
  std::error_code ignored;
  std::filesystem::remove(link(first_), ignored);
  std::filesystem::remove(link(second_), ignored);
}

}  // namespace qntest
