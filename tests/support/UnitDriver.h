// The test's driver of one unit: a core-link client of type 5, as the diagnostic shell
// attaches (several may), that sends call commands, settings and messages to a process
// type, and keeps every message the core sends it, in order, for assertions. Must be made
// inside the unit's namespace (NetUnit::driver does). Not a shell: it has no commands.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QNFTlib/corelink/QNTudpClient.h"

namespace qntest {

class UnitDriver {
 public:
  static constexpr int kShellType = 5;

  // Attaches to the core on 127.0.0.1:7999 of the calling thread's namespace.
  UnitDriver();
  bool attached() const { return attached_; }
  // A message {code, body} to the hub (destination 0) or to a process type.
  bool send(uint32_t code, const std::string& body, int destination = 0);
  // Keeps what arrives within timeoutMs; the body (behind the code) of the next message
  // with that code not yet returned, among everything kept so far, else "<none>".
  std::string waitFor(uint32_t code, int timeoutMs = 3000);
  // Polls the presence messages (12) until one announces that client type; false at the deadline.
  bool waitPresent(int type, int timeoutMs = 10000);
  // Every message received so far, code first.
  const std::vector<std::string>& received() const { return received_; }
  size_t count(uint32_t code) const;

 private:
  QNTudpClient client_;
  bool attached_ = false;
  std::vector<std::string> received_;
  std::map<uint32_t, size_t> next_;  // per code: where its next search starts
};

}  // namespace qntest
