// The directory client that asks the server for the contact data of one peer (name and
// group) and then chooses how the call handler reaches it: directly at its local
// address (same NAT), directly at its public address (full-cone NAT), with every
// message through the server (symmetric NATs), or by a server-forwarded contact
// request. Driven by the call handler (connect by name, push, replies 2000 and 2001,
// timeouts); not for registration or peer lists.
#pragma once

#include <cstdint>

#include "app/telephony/directory/CIpServComm_Client.h"

class CIpRvcpMessage;

class CIpServComm_ConnectClient : public CIpServComm_Client {
 public:
  static constexpr uint32_t CONTACT_INFO_WAIT_STATE = 0x400;
  static constexpr uint32_t CONTACT_INFO_EXPECT_STATE = 0x401;
  static constexpr uint32_t SUSPENDED_STATE = 0x800;
  static constexpr uint32_t CONNECTION_REQUEST_STATE = 0x1000;
  static constexpr uint32_t CONNECTION_REQUEST_SRV_STATE = 0x1001;
  static constexpr uint32_t CON_WAIT_CON_DATA_STATE = 0x800000;
  static constexpr uint32_t CON_WAIT_CON_DATA_SRV_STATE = 0x1000000;
  static constexpr uint32_t CONNECTION_REQUEST_FIRST_ATTEMPT_STATE = 0x8000004;

  CIpServComm_ConnectClient(DirectoryHost* handler, uint32_t ssrc);

  // 0 started, -1 not IDLE.
  int connectRequest(DirectoryHost* handler, const char* name, const char* group);
  int onConnectionRequestSrv(DirectoryHost* handler, const char* name, const char* group);
  // -1 always (the contact data arrives later).
  int expectContactInfo(DirectoryHost* handler, const char* name, const char* group);
  int onSuspend();
  int onResume();
  void reset();
  int GetConnectInfo(DirectoryHost* handler);
  // 1 handled, -1 refused or corrupted.
  int ProcessMessage(DirectoryHost* handler, const uint8_t* data, int length);
  void onTimedout(DirectoryHost* handler);
  int onContactInfo(DirectoryHost* handler);
  void reportContactData(DirectoryHost* handler);

  // Every wait of this client: 1 s + 0.5 s per repeat.
  int32_t connectWait() const { return 1000000 + 500000 * repeat; }

  // Contact records held when the latest contact data arrived; read by the handler.
  int32_t priorContactCount = 0;

 private:
  // Copies name and group into requestedName and requestedGroup (cut to 31 characters).
  void takeRequest(const char* name, const char* group);
  void logRequest(const char* operation);
  void toIdle();
  int readContactInfo(DirectoryHost* handler, CIpRvcpMessage& message);
  void logContact(const char* what, const CIpClientData& contact);
  // The choice of connection method for the first contact record.
  int chooseMethod(DirectoryHost* handler, const CIpClientData& contact);
};
