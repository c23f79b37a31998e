// The directory-server stand-in (tests/peers/standins/directory.py) as the black-box
// tests of the directory clients and of the calls through the server run it: inside a
// unit's namespace, with the units' scrambler and digest constants and passwords, its
// record and output in a scratch directory of its own. Also the unit's side of it: naming
// a unit and telling its codec the server. Not a test: the scenarios are the tests'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/ClientTypes.h"
#include "support/NetUnit.h"
#include "support/StandIn.h"
#include "support/UnitNamespace.h"

namespace qntest {

constexpr uint16_t kServerPort = 24308;
constexpr uint16_t kListenPort = 9170;  // a free port: the hub refuses one in use
constexpr uint16_t kDirectoryControl = 7411;

// A directory-server stand-in inside a unit's namespace, with its own record.
class DirectoryServer {
 public:
  DirectoryServer(UnitNamespace& space, const std::string& address, uint16_t control,
                  const std::string& servers = "", const std::vector<std::string>& extra = {});
  bool ready() { return server_->waitReady(); }
  std::string command(const std::string& words);
  StandIn& record() { return *server_; }
  std::string output() const { return root_.readFile("/directory.out"); }

 private:
  // A directory of its own for the record and output (not a unit root: the units have
  // theirs).
  struct Scratch {
    Scratch();
    ~Scratch();
    std::string real(const std::string& file) const { return path + file; }
    std::string readFile(const std::string& file) const;
    std::string path;
  };
  UnitNamespace& space_;
  Scratch root_;
  std::unique_ptr<StandIn> server_;
};

// Names the unit and sets its listening port (settings 2 and 29, through the hub, which
// passes them on to storage and telephony), then tells its codec the directory server as
// the configuration store does (message 132).
void configure(NetUnit& unit, const std::string& name, const std::string& server);

// The stand-in's record, each line cut to 300 characters, for failure messages.
std::string recordText(StandIn& s);

}  // namespace qntest
