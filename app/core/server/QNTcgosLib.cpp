/*
 * Brings up the controller library: if the first initialisation fails, it installs the library and
 * tries once more, then asks whether it is available.
 */
#include "QNTcgosLib.h"

#include "QNTcgosErrors.h"
#include "platform/watchdog/BoardWatchdog.h"

int QNTcgosLib::initialize() {
  platform::BoardWatchdog& lib = platform::boardWatchdog();
  if (!lib.libInitialize()) {
    if (!lib.libInstall(1)) return QNNcgosError::kInstallFailed;
    if (!lib.libInitialize()) return QNNcgosError::kInitFailed;
  }
  return lib.libIsAvailable() ? 0 : QNNcgosError::kNotAvailable;
}

void QNTcgosLib::uninitialize() { platform::boardWatchdog().libUninitialize(); }
