/*
 * Packs the tests' call commands into message bytes and unpacks the core's call-state broadcasts,
 * with u32 and readU32 as the number format on both sides. statusOf is the one decoder: waitState
 * applies it to each broadcast while polling, and callReport to those the driver has kept.
 */
#include "support/CallCommands.h"

#include <sstream>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace qntest {

CallStatus statusOf(const std::string& body) {
  CallStatus s;
  s.state = readU32(body, 0);
  s.kind = readU32(body, 4);
  s.cause = readU32(body, 8);
  // Without a NUL, find gives npos and substr stops at the end of the body, so unterminated info
  // is taken whole.
  if (body.size() > 12) s.info = body.substr(12, body.find('\0', 12) - 12);
  return s;
}

bool waitState(UnitDriver& driver, uint32_t state, CallStatus* seen,
               std::chrono::milliseconds deadline) {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < limit) {
    const std::string body = driver.waitFor(39, 100);
    // Nothing came within this 100 ms slice; the outer limit decides when to give up.
    if (body == "<none>") continue;
    const CallStatus s = statusOf(body);
    if (s.state == state) {
      if (seen != nullptr) *seen = s;
      return true;
    }
  }
  return false;
}

std::string addressUri(uint32_t address) {
  std::ostringstream uri;
  uri << "rvcpd:" << (address >> 24) << "." << (address >> 16 & 0xFF) << "."
      << (address >> 8 & 0xFF) << "." << (address & 0xFF);
  return uri.str();
}

std::string callCommand(uint32_t command, const std::string& uri) {
  return u32(command) + (uri.empty() ? "" : uri + std::string(1, '\0'));
}

std::vector<std::string> received(StandIn& standIn, int code) {
  std::vector<std::string> out;
  for (const std::string& line :
       standIn.find({{"dir", "\"rx\""}, {"code", std::to_string(code)}})) {
    std::string hex = recordField(line, "hex");
    // The field still has its surrounding quotes, which must go before fromHex.
    if (hex.size() >= 2) hex = hex.substr(1, hex.size() - 2);
    out.push_back(fromHex(hex));
  }
  return out;
}

std::string callReport(NetUnit& unit, UnitDriver& driver) {
  const std::string file = "/tmp/telephony.log.gz";
  driver.send(100, file + '\0', 6);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (unit.core().root().readFile(file).empty() && std::chrono::steady_clock::now() < limit)
    driver.waitFor(0xFFFFFFFF, 50);  // polling for the log server's file
  std::string records;
  for (const std::string& line : unit.codec().lines())
    if (line.find("wire-rx-other") == std::string::npos) records += line + "\n";
  std::ostringstream out;
  out << "call states: ";
  for (const std::string& message : driver.received()) {
    // A kept message starts with its four-byte code; statusOf wants only the body after it.
    if (readU32(message) != 39) continue;
    const CallStatus s = statusOf(message.substr(4));
    out << s.state << "/" << s.kind << "/" << s.cause << "/" << s.info << " ";
  }
  out << "\ncall engine:\n"
      << commandOutput({"sh", "-c", "zcat " + unit.core().root().real(file) + " | tail -c 60000"})
      << "\ncodec:\n"
      << records.substr(records.size() > 20000 ? records.size() - 20000 : 0);
  return out.str();
}

}  // namespace qntest
