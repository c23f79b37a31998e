// What the call states need of the call handler, and nothing more: the directory host's
// operations (datagrams, notifications, the connection status), a datagram sent from a
// chosen local port, the log link, the failures of a call setup, the directory server
// and SSRC, the unit's template record, pausing the connect client and cancelling the
// panic dial, and the host's data that the call states read (the codec names and version
// of the capability exchange, the in-call data block). The call handler implements it;
// the call states include no handler header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/directory/CIpClientData.h"
#include "app/telephony/directory/DirectoryHost.h"

// Connection status codes of notification 36.
enum TelephonyConnectionStatus : uint32_t {
  kConnIdle = 0,
  kConnInfo = 1,
  kConnTryPeer = 2,
  kConnTryServer = 3,
  kConnConnectPeer = 4,
  kConnConnectServer = 5,
  kConnDiscWait = 6,
  kConnTimeoutDisc = 7,
  kConnTimeoutServer = 8,
  kConnTimeoutPeer = 9,
  kConnRelayFailed = 10,
  kConnRelayCancelled = 11,
  kConnUnknownPeer = 12,
  kConnReject = 13,
  kConnRejectBusy = 14,
  kConnRejectIncompXmt = 15,
  kConnBye = 16,
  kConnTimeoutPeerToServer = 17,
};

class CallHost : public DirectoryHost {
 public:
  static constexpr int kHostDataSize = 2048;
  static constexpr int kTextSize = 32;

  // sendDatagram from the unit's localPort.
  virtual int sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                               uint16_t localPort) = 0;
  virtual TelephonyLoggerClient& logLink() = 0;
  // The directory server in use (host order), 0 without a status client.
  virtual uint32_t serverAddress(uint32_t value = 0) = 0;
  // The unit's SSRC at the directory server.
  virtual uint32_t directorySsrcValue() const = 0;
  // A copy of the unit's template record (the defaults of a new peer record).
  virtual CIpClientData templateRecord() const = 0;
  // A call that could not be set up: the query, the call setup or the connect failed,
  // or the connect timed out (the host is told).
  virtual int queryFailed() = 0;
  virtual int callSetupFailed() = 0;
  virtual uint32_t connectFailed() = 0;
  virtual void makeConnectTimeoutErrorMessage() = 0;
  virtual void suspendConnectClient() = 0;
  virtual void resumeConnectClient() = 0;
  virtual uint32_t cancelPanicDial() = 0;

  // The codec names the capability exchange offers (event 63).
  std::vector<std::string> codecNames;
  // The in-call data from the host (DEC_INFO, RS232_DATA or ANC_DATA) and its length.
  uint8_t hostData[kHostDataSize] = {};
  uint32_t hostDataLength = 0;
  // The unit's version text.
  char version[kTextSize] = {};
};
