// The directory client that asks the server where an IPv4 address is (latitude,
// longitude, country, region, city) and reports the answer to the host: the unit's own
// public address after every registration, any address on the host's request. Replies
// 1015 and 1016. Not for anything else.
#pragma once

#include <cstdint>

#include "app/telephony/engine/CIpServComm_Client.h"

class CIpServComm_LocationClient : public CIpServComm_Client {
 public:
  static constexpr uint32_t LOCATION_STATE = 0x10000000;

  CIpServComm_LocationClient(CIpTelephonyStateHdlr* handler, uint32_t ssrc);

  // 0 sent or answered, -1 in another state.
  int onLocation(CIpTelephonyStateHdlr* handler, uint32_t address);
  // 1 handled, -1 refused or corrupted.
  int ProcessMessage(CIpTelephonyStateHdlr* handler, const uint8_t* data, int length);
  void onTimedout(CIpTelephonyStateHdlr* handler);
  void reset();

  uint32_t requestedAddress = 0;
  char latitude[16] = {};
  char longitude[16] = {};
  char city[128] = {};
  char country[128] = {};
  char countryAbbreviation[32] = {};
  char region[128] = {};
};
