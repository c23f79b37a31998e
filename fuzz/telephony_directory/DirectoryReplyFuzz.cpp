// Feeds arbitrary datagrams as directory-server replies to the status, group and
// location clients, each first brought into a state chosen by the input's first byte
// (registering, browsing, updating peers, waiting for a group list or a location), then
// runs their timeout steps. Received lists and texts must stay within their buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/directory/CIpServComm_GroupClient.h"
#include "app/telephony/directory/CIpServComm_LocationClient.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"

namespace {

// Nothing leaves this handler: both send calls only return the length they were given, so a client
// sees its datagram as sent in full.
class QuietHandler : public CIpTelephonyStateHdlr {
 public:
  QuietHandler() : CIpTelephonyStateHdlr(link_, false) {}
  int notifyHost(const HostNotification&) override { return 0; }
  int sendDatagramFrom(const uint8_t*, int length, uint32_t, uint16_t, uint16_t) override {
    return length;
  }
  int sendDatagram(const uint8_t*, int length, uint32_t, uint16_t) override { return length; }

 private:
  TelephonyLoggerClient link_;
};

// One byte steers three choices: selector % 5 picks the status client's situation, bit 7 the last
// browse argument in case 2, and bit 0 the group pattern. For example 0x84 is 132, and 132 % 5 =
// 2, so it browses with 2 as the last argument, while the clear low bit asks for groups with an
// empty pattern. The group and location requests start whatever the case.
void prepare(uint8_t selector, CIpTelephonyStateHdlr* h, CIpServComm_StatusClient& status,
             CIpServComm_GroupClient& group, CIpServComm_LocationClient& location) {
  // The three tables are parallel: row i gives one entry's name, group and password, and the count
  // passed to setBuddyList must match the number of rows.
  static const char kNames[3][32] = {"alpha", "beta", "gamma"};
  static const char kGroups[3][32] = {"studio", "studio", "remote"};
  static const char kPasswords[3][32] = {"pw", "pw", "pw2"};
  status.identity(h, "unit", "public", "", 1, 1, 0x1234, 0);
  switch (selector % 5) {
    case 0: status.onRegister(h); break;
    case 1:
      status.setBuddyList(kNames, kGroups, kPasswords, 3);
      status.onRegister(h);
      break;
    case 2: status.setBrowseData(h, "*", "studio", "pw", selector & 0x80 ? 2 : 0xFFFFFFFFu); break;
    case 3:
      status.onRegister(h);
      // Set by hand after registering, so that the reply meets this state without an earlier
      // exchange leading there.
      status.state = CIpServComm_StatusClient::DEVICE_STATUS_STATE;
      break;
    default: break;
  }
  group.GetGroupList(h, selector & 1 ? "s*" : "", -1);
  location.onLocation(h, 0xC0000201);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  QuietHandler handler;
  CIpServComm_StatusClient status(&handler, 0x1234);
  CIpServComm_GroupClient group(&handler, 0x1234);
  CIpServComm_LocationClient location(&handler, 0x1234);
  status.addServer("192.0.2.1", "a");
  prepare(data[0], &handler, status, group, location);
  const uint8_t* reply = data + 1;
  const int length = static_cast<int>(size - 1);
  status.ProcessMessage(&handler, reply, length);
  group.ProcessMessage(&handler, reply, length);
  location.ProcessMessage(&handler, reply, length);
  if (status.receivedLength >= sizeof status.statusBytes) __builtin_trap();
  // strnlen returns the buffer size when it finds no NUL, so equality means an unterminated list.
  if (strnlen(status.listText, sizeof status.listText) == sizeof status.listText) __builtin_trap();
  for (const DirectoryServerEntry& e : handler.directoryData().directoryServers)
    if (e.address.empty() || e.address.size() > CIpServComm_StatusClient::kMaxServerAddress)
      __builtin_trap();
  // The timeouts run last, so the checks above see exactly what the replies left.
  status.onTimedout(&handler);
  group.onTimedout(&handler);
  location.onTimedout(&handler);
  return 0;
}
