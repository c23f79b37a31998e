// One unit of a test network in its own network and IPC namespace: a fresh unit root,
// the built core and the stand-ins of the outside processes (codec, netkeeper) started
// in order, each waited for by polling; and the veth pair that joins two units, both ends
// named eth0, on the test subnet 10.99.0.0/24. Not the programs' tests: those attach
// their own clients through scope() or attach().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "support/CoreUnit.h"
#include "support/StandIn.h"
#include "support/UnitDriver.h"
#include "support/UnitNamespace.h"

namespace qntest {

class NetUnit {
 public:
  static constexpr const char* kTestSubnet = "10.99.0.0/24";
  static constexpr uint16_t kCodecControl = 7401;
  static constexpr uint16_t kNetkeeperControl = 7402;
  static constexpr uint16_t kTesslineControl = 7403;

  NetUnit();
  ~NetUnit();

  // Which programs of the unit run beside the core and the stand-ins.
  // withoutLogServer: the engine's programs without the call-control log server.
  // whole: every program of the unit, hardware too, with the routing-daemon stand-in.
  enum class Engine { none, real, withoutLogServer, whole };

  // Starts core, with Engine::real then storage (and ui, with frontPanel), the
  // call-control log server and telephony, then codec and netkeeper; false (with the reason in
  // failure()) when a step does not get ready within its deadline.
  bool start(const std::vector<std::string>& codecArgs = {}, Engine engine = Engine::none);
  const std::string& failure() const { return failure_; }
  // Set before start: the engine's programs include ui, started right after storage,
  // on the unit's own simulated board.
  bool frontPanel = false;

  // A core-link client of the type, attached inside the unit's namespace.
  std::unique_ptr<QNTudpClient> attach(int type);
  // A driver client (type 5) attached inside the unit's namespace.
  std::unique_ptr<UnitDriver> driver();
  UnitNamespace& space() { return space_; }
  // The driver that watched the start (attached with Engine::real only).
  UnitDriver* watch() { return watch_.get(); }
  CoreUnit& core() { return *core_; }
  StandIn& codec() { return *codec_; }
  StandIn& netkeeper() { return *netkeeper_; }
  // The routing-daemon stand-in and hardware (Engine::whole only).
  StandIn& tessline() { return *tessline_; }
  Program* hardware() { return hardware_.get(); }
  // The pids of the unit's programs by name (core, storage, telephony, hardware, ...).
  pid_t pidOf(const std::string& program) const;
  // Ends the unit's programs in the reverse order of their start.
  void stop();

 private:
  UnitNamespace space_;
  std::unique_ptr<CoreUnit> core_;
  std::unique_ptr<UnitDriver> watch_;  // sees the engine's programs attach
  std::vector<std::unique_ptr<Program>> engine_;
  std::unique_ptr<StandIn> codec_;
  std::unique_ptr<StandIn> netkeeper_;
  std::unique_ptr<StandIn> tessline_;
  std::unique_ptr<Program> hardware_;
  std::vector<std::pair<std::string, pid_t>> pids_;
  std::string failure_;
  static constexpr int kStorageType = 4;
  static constexpr int kTelephonyType = 6;
  static constexpr int kUiType = 3;
  bool startEngine(bool logServer);
  bool startUi(const std::vector<std::string>& logArgs);
  bool startLogServer();
  bool startHardware();
};

// Inside the unit's namespace: the routing-daemon stand-in on port 93 of root's unit,
// then hardware, waited for until hardware linked to the daemon; false with the reason
// in failure.
bool startDaemonAndHardware(const UnitRoot& root, std::unique_ptr<StandIn>& daemon,
                            std::unique_ptr<Program>& hardware, std::string& failure);

// Joins two units by a veth pair named eth0 on both sides, with the MAC addresses
// 02:00:00:00:99:<host> and the addresses 10.99.0.<host>/24; false when a step failed.
bool joinUnits(NetUnit& a, uint8_t hostA, NetUnit& b, uint8_t hostB);
// The same for any two namespaces (a unit and a machine of the engineer's, say).
bool joinSpaces(UnitNamespace& a, uint8_t hostA, UnitNamespace& b, uint8_t hostB);
// The same between the calling thread's network (a unit started in the test's private
// network) and another namespace, the other host on the unit's network.
bool joinHere(uint8_t hostHere, UnitNamespace& other, uint8_t hostOther);

}  // namespace qntest
