// A core with the codec stand-in and a client playing `telephony` (type 6), and plain
// UDP peers on the loopback range of the test's private network.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "support/CoreUnit.h"
#include "support/StandIn.h"

namespace qntest {

// A UDP socket of a peer on the test network, bound to address:port.
class WirePeer {
 public:
  WirePeer(uint32_t address, uint16_t port);
  ~WirePeer();
  void sendTo(uint32_t address, uint16_t port, const std::string& bytes);
  // One datagram within timeoutMs; false on time-out. from* receive its source.
  bool receive(std::string& bytes, uint32_t& fromAddress, uint16_t& fromPort, int timeoutMs = 2000);
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// The next message with that code within timeoutMs (others skipped): its body behind the
// code, or "<none>".
std::string waitCode(QNTudpClient& client, uint32_t code, int timeoutMs = 3000);
// An RVCP datagram of n bytes (n >= 8).
std::string rvcpDatagram(size_t n, char fill = 'x');
std::string u16(uint16_t v);

}  // namespace qntest
