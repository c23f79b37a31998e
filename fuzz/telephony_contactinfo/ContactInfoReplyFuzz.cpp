// Feeds arbitrary datagrams to the contact-info client in each of its states (after the
// first byte, which picks the state) and to the reply helpers of the client base: the
// error report, the device-list copy and its names, and the unknown-type line.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/directory/CIpServComm_ConnectClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"

namespace {

class SilentHandler : public CIpTelephonyStateHdlr {
 public:
  SilentHandler() : CIpTelephonyStateHdlr(processLogLink(), false) {}
  int notifyHost(const HostNotification& n) override {
    // A block handed over lies wholly in memory the client owns.
    volatile uint8_t sum = 0;
    const auto* bytes = static_cast<const uint8_t*>(n.data);
    for (int32_t i = 0; bytes != nullptr && i < n.length; ++i) sum = sum + bytes[i];
    return 0;
  }
  int sendDatagramFrom(const uint8_t*, int, uint32_t, uint16_t, uint16_t) override { return 0; }
  int sendDatagram(const uint8_t* data, int length, uint32_t, uint16_t) override {
    if (length < 16 || length > 1500 || data == nullptr) __builtin_trap();
    return length;
  }
};

constexpr uint32_t kStates[] = {
    CIpServComm_Client::IDLE,
    CIpServComm_ConnectClient::CONTACT_INFO_WAIT_STATE,
    CIpServComm_ConnectClient::CONTACT_INFO_EXPECT_STATE,
    CIpServComm_ConnectClient::SUSPENDED_STATE,
    CIpServComm_ConnectClient::CONNECTION_REQUEST_STATE,
    CIpServComm_ConnectClient::CONNECTION_REQUEST_SRV_STATE,
    CIpServComm_ConnectClient::CON_WAIT_CON_DATA_STATE,
    CIpServComm_ConnectClient::CON_WAIT_CON_DATA_SRV_STATE,
    CIpServComm_ConnectClient::CONNECTION_REQUEST_FIRST_ATTEMPT_STATE,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static SilentHandler handler;
  handler.directoryData().reset();
  CIpServComm_ConnectClient client(&handler, 0x01020304u);
  client.state = kStates[data[0] % (sizeof kStates / sizeof kStates[0])];
  std::memcpy(client.requestedName, "unitA", 6);
  std::memcpy(client.requestedGroup, "studio", 7);
  const uint8_t* datagram = data + 1;
  const int length = static_cast<int>(size - 1);
  client.ProcessMessage(&handler, datagram, length);
  client.onTimedout(&handler);

  CIpRvcpMessage message;
  if (!CIpServComm_Client::loadReply(message, datagram, length)) return 0;
  CIpServComm_Client::logUnknown("CIpServComm_ConnectClient", message);
  client.reportServerError(&handler, message, "no code", "no message");
  if (client.takeListText(message, rvcp::kTagDL)) {
    if (client.listText[CIpServComm_Client::kListTextSize - 1] != '\0') __builtin_trap();
    int position = 0;
    int nameLength = 0;
    while (client.nextListName(position, nameLength) != nullptr) {
      if (position > CIpServComm_Client::kListTextSize) __builtin_trap();
    }
  }
  return 0;
}
