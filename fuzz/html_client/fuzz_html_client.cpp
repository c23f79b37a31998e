// Arbitrary core-link messages into the web process's client: whatever the body claims,
// reading stays inside the message, the lists keep their bounds and nothing hangs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/IPClogger.h"
#include "html/client/MyHtmlClient.h"
#include "html/vars/HVmanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > QNTudpcommMsg::kMaxPayload) return 0;
  static IPClogger log("HTML");
  static HVmanager vars;
  static MyHtmlClient client(log);
  static const bool once = [] {
    log.setLogMode(0);
    client.setVars(&vars);
    return true;
  }();
  (void)once;
  QNTudpcommMsg msg(8, 16);
  if (size > 0) msg.setPayload(data, static_cast<int>(size));
  client.dispatch(msg, 1);
  if (msg.readPos() > msg.length()) std::abort();
  if (client.notices.size() > MyHtmlClient::kMaxNotices) std::abort();
  return 0;
}
