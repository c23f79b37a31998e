// The front panel's side of a call as the tests speak it: the call commands of message 39
// and the core's call-state broadcasts (also message 39), read through a unit's driver,
// and the messages a stand-in received from its core. Not a scenario of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/NetUnit.h"
#include "support/StandIn.h"
#include "support/UnitDriver.h"

namespace qntest {

// Call commands of message 39.
constexpr uint32_t kCall = 0;
constexpr uint32_t kAccept = 1;
constexpr uint32_t kReject = 2;
constexpr uint32_t kHangUp = 3;

// One call-state broadcast: call progress, kind of call, cause and the info text.
struct CallStatus {
  uint32_t state = 0;
  uint32_t kind = 0;
  uint32_t cause = 0;
  std::string info;
};
CallStatus statusOf(const std::string& body);
// Polls the driver's call-state broadcasts until one has the state; false at the deadline.
bool waitState(UnitDriver& driver, uint32_t state, CallStatus* seen = nullptr,
               std::chrono::milliseconds deadline = std::chrono::seconds(15));
// "rvcpd:" and the dotted address.
std::string addressUri(uint32_t address);
// A call command (message 39's body), with its URI for a call.
std::string callCommand(uint32_t command, const std::string& uri = {});
// The bodies of the messages of that code the stand-in received from its core.
std::vector<std::string> received(StandIn& standIn, int code);
// For a failure message: the call-state broadcasts the driver received, the end of the
// call engine's log (asked of the unit's log server as a file) and of the codec
// stand-in's record.
std::string callReport(NetUnit& unit, UnitDriver& driver);

}  // namespace qntest
