#include "platform/system/unit/UnitSystemControl.h"

#include <sys/reboot.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int UnitSystemControl::setClock(int64_t unixSeconds, int32_t microseconds) {
  timeval tv{static_cast<time_t>(unixSeconds), static_cast<suseconds_t>(microseconds)};
  return settimeofday(&tv, nullptr) == 0 ? 0 : -errno;
}

int UnitSystemControl::reboot() {
  sync();
  return ::reboot(RB_AUTOBOOT) == 0 ? 0 : -errno;
}

int UnitSystemControl::syncDisks() {
  sync();
  return 0;
}

}  // namespace platform
