/*
 * Holds the start check, the main loop and the shutdown look of the ui process as free functions
 * that work on the objects passed in and keep no state.
 */
#include "app/ui/process/UIstart.h"

#include <cerrno>

#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "app/common/IPClogger.h"
#include "app/common/MyStopSignals.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/process/UIclient.h"
#include "app/ui/process/UIfrontpanel.h"
#include "platform/command/CommandRunner.h"

bool UIstart::dateSaysUtc() {
  platform::CommandOptions options;
  options.captureOutput = true;
  const platform::CommandResult result = platform::runCommand({"date"}, options);
  if (result.status < 0) return false;
  return result.output.substr(0, kDateLimit).find("UTC") != std::string::npos;
}

void UIstart::checkUtc(R7sysifc& model) {
  if (!dateSaysUtc() && model.popup != nullptr) model.popup->show(kNotUtc, 0, 0);
}

int UIstart::runLoop(QNTselFDSET& loop, UIclient& client, UIfrontpanel& panel, IPClogger& log) {
  const int ran = QNTselLoop(loop).runUntil([&client, &panel] {
    // The end is tested before the redraw, so nothing is drawn once the link is closed or a stop
    // was requested.
    if (client.closed() || MyStopSignals::requested()) return true;
    panel.refresh();
    return false;
  });
  if (ran < 0) log.logLine(4, "select() error " + std::to_string(-errno));
  return ran;
}

void UIstart::blank(UIfrontpanel& panel) {
  panel.canvas().clear(0);
  panel.updateAll();
  // The base method takes the value 100 as it is; the panel's own setContrast would scale it as a
  // 0..19 setting.
  panel.CHfrontpanelR7::setContrast(kFullContrast);
  panel.writeLed(kLedStopped);
}
