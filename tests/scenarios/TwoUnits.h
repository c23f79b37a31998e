// Two whole units for the call scenarios: each in its own namespace with every program
// of the unit (core, storage, ui, the call-control log server, telephony, hardware with
// the routing-daemon stand-in) and the codec and netkeeper stand-ins, joined by a veth
// pair (A 10.99.0.1, B 10.99.0.2), optionally the directory-server stand-in on
// 10.99.0.100 in A's namespace; a driver per unit that speaks the front panel's call
// commands and hears the call-state broadcasts, and the hands on each unit's simulated
// front panel; a capture on A's end of the veth (and of A's loopback
// for its own datagrams to the directory stand-in), decoded by the
// independent python3 datagram module. Not a test: the scenarios, the soak and the
// benchmark build on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/CallCommands.h"
#include "support/Capture.h"
#include "support/NetUnit.h"
#include "support/PanelDriver.h"
#include "support/StandIn.h"
#include "support/UnitDriver.h"

namespace qntest::scenario {

using namespace std::chrono_literals;

constexpr uint32_t kAddressA = 0x0A630001;
constexpr uint32_t kAddressB = 0x0A630002;
constexpr uint32_t kDirectoryAddress = 0x0A630064;
constexpr const char* kTextA = "10.99.0.1";
constexpr const char* kTextB = "10.99.0.2";
constexpr const char* kDirectoryText = "10.99.0.100";
constexpr uint16_t kSignalling = 9150;
constexpr uint16_t kDirectoryPort = 24308;

// Call-progress codes of the core's call-state broadcast.
constexpr uint32_t kConnected = 11;
constexpr uint32_t kIdle = 12;
constexpr uint32_t kIncoming = 13;
// One datagram of the capture; signalling ones with their type and fields.
struct Datagram {
  double time = 0;  // seconds since the epoch
  std::string source, destination;
  uint16_t sourcePort = 0, destinationPort = 0;
  int type = -1;                              // -1: not a signalling datagram
  std::map<std::string, std::string> fields;  // tag -> bytes
  // A text field up to its first NUL; a field's bytes as they are.
  std::string text(const std::string& tag) const;
  std::string raw(const std::string& tag) const;
};
std::vector<Datagram> decode(Capture& capture, const std::string& displayFilter = "udp");
std::vector<Datagram> ofType(const std::vector<Datagram>& wire, int type,
                             const std::string& source = {});

struct UnitSetup {
  std::string name;
  std::string group = "public";
  std::string groupPassword;  // empty: the public group's
  std::vector<std::string> codecTexts{"G.722", "PCM"};
  bool autoanswer = false;
};

class TwoUnits {
 public:
  TwoUnits();
  ~TwoUnits();
  // Joins and starts both units, gives each its name, group, codec texts and answer
  // setting through its own paths, starts the capture; with a directory, the stand-in
  // first and both units told of it (the NAT types it reports are the test's). False
  // with the reason added as a test failure.
  bool up(const UnitSetup& setupA, const UnitSetup& setupB, bool directory = false);
  // Everything captured since up(), decoded (the capture goes on in a new file).
  std::vector<Datagram> wire();
  // Ends the capture (its file then holds everything sent before).
  void stopCapture();
  // Polls until the directory stand-in recorded a registration of the unit at address.
  std::string waitRegistration(uint32_t address, std::chrono::milliseconds deadline = 30s);
  std::string directoryCommand(const std::string& words);
  // What each unit's call engine logged and its stand-ins saw, as a test failure.
  void dump();
  // The resident memory of a unit's program in kB (0 when unknown).
  static long residentKb(pid_t pid);
  // The CPU clock ticks a process has used (user + system).
  static long cpuTicks(pid_t pid);

  NetUnit a, b;
  std::unique_ptr<UnitDriver> driverA, driverB;
  // Each unit's front panel (ui runs in both units).
  std::unique_ptr<PanelDriver> panelA, panelB;
  std::unique_ptr<Capture> capture;
  // A's own datagrams to and from the directory stand-in stay on A's loopback.
  std::unique_ptr<Capture> serverCapture;
  std::unique_ptr<StandIn> directory;

 private:
  bool configure(NetUnit& unit, UnitDriver& driver, const UnitSetup& setup, bool directory);
  bool startCapture();
  std::string scratch_;
  std::vector<Datagram> seen_;
  int captures_ = 0;
};

}  // namespace qntest::scenario
