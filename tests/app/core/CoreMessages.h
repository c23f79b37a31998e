// Messages of the core-link clients in the hub's integration tests: sending a payload,
// skipping a greeting, and the wire items of system variables written by hand.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "support/CoreUnit.h"

namespace qntest {

inline int send(QNTudpClient& client, int destination, const std::string& payload) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putBlock(payload.data(), static_cast<int>(payload.size()));
  return msg.send(destination);
}

// Skips the greeting messages until the one with the given code.
inline std::string messageWithCode(QNTudpClient& client, uint32_t code) {
  for (int i = 0; i < 10; ++i) {
    const std::string msg = nextMessage(client);
    if (msg.empty() || readU32(msg) == code) return msg;
  }
  return std::string();
}

inline void drainGreeting(QNTudpClient& client) {
  while (!quiet(client, 150)) {}
}

inline std::string signedItem(int32_t id, int32_t v) {
  return u32(id) + u32('l') + u32(static_cast<uint32_t>(v));
}
inline std::string unsignedItem(int32_t id, uint32_t v) { return u32(id) + u32('u') + u32(v); }
inline std::string textItem(int32_t id, const std::string& text) {
  return u32(id) + u32('s') + text + '\0';
}

// Storage's update of the streaming interface (variable 28 STREAMIFC).
// One interface record of message 38 in wire order: address, netmask, gateway, MAC
// (u64), DHCP, configured, present.
inline std::string interfaceRecord(uint32_t address, uint8_t configured, uint8_t present) {
  std::string r = u32(address) + u32(0xFFFFFF00u) + u32((address & 0xFFFFFF00u) | 1) +
                  u32(0x33221100u) + u32(0x5544u);
  r.push_back(0);
  r.push_back(static_cast<char>(configured));
  r.push_back(static_cast<char>(present));
  return r;
}

inline void setStreamingInterface(QNTudpClient& storage, int32_t interface) {
  QNTsvarManager manager;
  QNTsvarSlong streamIfc(28, "STREAMIFC");
  manager.add(&streamIfc, 28, "STREAMIFC");
  streamIfc.set(interface);
  QNTudpClient::TxMsg& msg = storage.newMsg();
  msg.putU32(15);
  manager.encodeAll(msg);
  ASSERT_EQ(0, msg.send(0));
}

}  // namespace qntest
