// Feeds arbitrary event data to the call-state handler as the frame hands it core
// messages: the first byte picks the event (50 to 92), the second whether the unit is
// enabled and registered, the rest is the event's data. Nothing leaves the handler.
#include <cstddef>
#include <cstdint>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"
#include "app/telephony/handler/HandlerEvents.h"

namespace {

class SilentHost : public CIpTelephonyStateHdlr {
 public:
  SilentHost() : CIpTelephonyStateHdlr(processLogLink(), false) { logConnected_ = 1; }
  int notifyHost(const HostNotification&) override { return 0; }
  int sendDatagramFrom(const uint8_t*, int, uint32_t, uint16_t, uint16_t) override { return 0; }
  int sendDatagram(const uint8_t*, int, uint32_t, uint16_t) override { return 0; }
  uint32_t readHardwareRequestId() override { return 0x01990000; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  {
    SilentHost host;
    host.init();
    if ((data[1] & 1) != 0) host.Event(HdlrEvent::kEnable, nullptr, 0);
    if ((data[1] & 2) != 0 && host.statusClient() != nullptr) host.statusClient()->registered = 1;
    const int event = 50 + data[0] % 43;
    host.Event(event, data + 2, static_cast<int>(size - 2));
    host.nextWait();
  }
  return 0;
}
