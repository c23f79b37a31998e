// The far end of one TCP connection for a test: listens on an ephemeral port of
// 127.0.0.1, accepts one connection at a time, writes bytes and reads what arrived.
// Not a server of any protocol: the test writes the protocol's bytes itself.
#pragma once

#include <cstdint>
#include <string>

namespace qntest {

class TcpPeer {
 public:
  TcpPeer();
  ~TcpPeer();
  TcpPeer(const TcpPeer&) = delete;
  TcpPeer& operator=(const TcpPeer&) = delete;

  uint16_t port() const { return port_; }
  // Accepts the next connection (closing the one before): false within 5 s without one.
  bool accept();
  void closePeer();
  // Writes all bytes: false when the connection failed.
  bool write(const std::string& bytes);
  // Reads until at least count bytes arrived, the connection ended or timeoutMs passed.
  std::string read(size_t count, int timeoutMs = 2000);
  // Everything that arrives within timeoutMs.
  std::string drain(int timeoutMs = 200);

 private:
  int listener_ = -1;
  int peer_ = -1;
  uint16_t port_ = 0;
};

}  // namespace qntest
