// Any message the core could relay to the front panel's user interface, handed to its
// dispatcher as the process would: code first, then whatever the payload holds. The
// windows, the model and the popup are the real ones on a simulated board under a
// temporary unit root; the link is not connected, so what ui sends goes nowhere.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/IPClogger.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/process/UIclient.h"
#include "app/ui/process/UIfrontpanel.h"

namespace {

struct Ui {
  Ui() {
    static char root[] = "/tmp/fuzz-ui-XXXXXX";
    if (mkdtemp(root) == nullptr) std::abort();
    setenv("ORVANE_ROOT", root, 1);
    setenv("ORVANE_BOARD", "sim", 1);
    log.setLogMode(0);
    if (panel.open(0) != 0) std::abort();
    panel.buildUi();
    panel.sysifc()->coreLink = &client;
    client.attach(&panel);
  }
  IPClogger log{"UI"};
  UIfrontpanel panel{&log};
  UIclient client{&log};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Ui ui;
  if (size < 4 || size > 4000) return 0;
  QNTudpcommMsg message(0, static_cast<int>(size));
  message.setPayload(data, static_cast<int>(size));
  uint32_t code = 0;
  (void)message.getU32(code);
  ui.client.handle(code, message, 0);
  ui.panel.refresh();
  return 0;
}
