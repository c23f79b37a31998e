/*
 * Hands pid and signal unchanged to kill, which sets errno.
 */
#include "platform/process/unit/UnitProcessControl.h"

#include <signal.h>

namespace platform {

int UnitProcessControl::sendSignal(int pid, int signal) { return ::kill(pid, signal); }

}  // namespace platform
