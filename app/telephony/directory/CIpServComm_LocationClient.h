// The directory client that asks the server where an IPv4 address is (latitude,
// longitude, country, region, city) and reports the answer to the host: the unit's own
// public address after every registration, any address on the host's request. Replies
// 1015 and 1016, acted on only while a request waits. Not for anything else.
#pragma once

#include <cstdint>

#include "app/telephony/directory/CIpServComm_Client.h"

class CIpServComm_LocationClient : public CIpServComm_Client {
 public:
  static constexpr uint32_t LOCATION_STATE = 0x10000000;
  static constexpr uint16_t kLocation = 11009;
  static constexpr uint16_t kLocationError = 1015;
  static constexpr uint16_t kLocationReply = 1016;
  static constexpr int kNotifyLocation = 23;
  static constexpr int32_t kResendWait = 2000000;

  CIpServComm_LocationClient(DirectoryHost* handler, uint32_t ssrc);

  // From IDLE: asks for the address (0). While a request waits, the reply path: IDLE,
  // and notification 23 when the address is the one asked for (0). Else -1.
  int onLocation(DirectoryHost* handler, uint32_t address);
  // 1 handled, -1 refused or corrupted.
  int ProcessMessage(DirectoryHost* handler, const uint8_t* data, int length);
  void onTimedout(DirectoryHost* handler);
  void reset();

  // A decimal number of a location text, whatever the process locale; 0 when the text
  // holds none.
  static double parseDegrees(const char* text);

  uint32_t requestedAddress = 0;
  char latitude[16] = {};
  char longitude[16] = {};
  char city[128] = {};
  char country[128] = {};
  char countryAbbreviation[32] = {};
  char region[128] = {};

 private:
  int sendRequest(DirectoryHost* handler);
  void notifyLocation(DirectoryHost* handler);
  int onLocationReply(DirectoryHost* handler, CIpRvcpMessage& message);
};
