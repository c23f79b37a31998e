// One unit of the directory: the unit itself (an own identity), a watched peer, a
// browsed device or a received contact. A plain in-memory value record, copied whole
// wherever it is stored; not a wire or file format (the directory messages carry its
// fields one by one). Integers in host order, addresses host-order IPv4.
#pragma once

#include <cstdint>

struct CIpClientData {
  static constexpr int kNameSize = 32;
  static constexpr int kServerPasswordSize = 64;
  static constexpr int kReservedSize = 46;
  static constexpr uint16_t kDefaultPublicPort = 9150;
  static constexpr uint32_t kConnectionViaServer = 1;
  static constexpr uint32_t kConnectionDirect = 2;
  static constexpr int32_t kDefaultPunchTries = 150;
  static constexpr uint8_t kStatusNoGroup = 10;

  uint32_t publicIp = 0;
  uint8_t reserved[kReservedSize] = {};
  uint16_t publicPort = 0;
  uint32_t localIp = 0;
  uint16_t localPort = 0;
  uint16_t receivePort = 0;
  char name[kNameSize] = {};
  uint64_t id = 0;
  uint32_t connectionType = kConnectionDirect;
  uint8_t status = 0;
  uint32_t natType = 0;
  uint32_t version = 0;
  uint8_t publish = 0;
  char server_pwd[kServerPasswordSize] = {};
  char group[kNameSize] = {};
  char grp_pwd[kNameSize] = {};
  uint32_t ssrc = 0;
  uint8_t steal = 0;
  // The call engine's fields; the directory clients only copy them.
  uint32_t requestId = 0;
  uint16_t recentPort = 0;
  uint16_t lowestPort = 0;
  uint16_t highestPort = 0;
  uint32_t relayIp = 0;
  uint16_t relayPort = 0;
  int32_t upCount = 0;
  int32_t downCount = 0;
  uint16_t punchPorts[2] = {};
  uint16_t localPunchPorts[2] = {};
  int32_t punchTries = kDefaultPunchTries;
  int32_t localPunchTries = kDefaultPunchTries;
  uint32_t searchMode = 1;
  uint16_t savedRecentPort = 0;
  uint16_t savedPort = 0;
  uint8_t relayWait = 0;
  uint32_t relayMode = 1;
  uint8_t relayed = 0;
  uint32_t repeatCount = 0;
  int32_t timeout = -1;
  uint8_t valid = 0;
  uint32_t callState = 0;

  // The default own identity: port 9150, status, version and publish 1, the directory
  // password, group "public" with the public group's password.
  static CIpClientData defaultOwnIdentity();
};

// Copies text into a field of size bytes, cut to size - 1 characters, zero-filled.
void copyField(char* field, int size, const char* text);
