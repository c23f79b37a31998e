#include "platform/system/unit/UnitSystemControl.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/reboot.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/UniqueFd.h"

namespace platform {

int UnitSystemControl::setClock(int64_t unixSeconds, int32_t microseconds) {
  timeval tv{static_cast<time_t>(unixSeconds), static_cast<suseconds_t>(microseconds)};
  return settimeofday(&tv, nullptr) == 0 ? 0 : -errno;
}

int UnitSystemControl::reboot() {
  sync();
  return ::reboot(RB_AUTOBOOT) == 0 ? 0 : -errno;
}

namespace {

void beepOnConsole() {
  const UniqueFd fd(open("/dev/console", O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd) return;
  // The beep is a courtesy to whoever stands at the console; a failed one changes nothing.
  const ssize_t n = write(fd.get(), "\a\n", 2);
  (void)n;
}

}  // namespace

int UnitSystemControl::rebootAfter(int seconds) {
  // Two forks, so that the waiting process belongs to init and outlives its caller.
  pid_t child = fork();
  if (child < 0) return -errno;
  if (child == 0) {
    if (fork() != 0) _exit(0);
    setsid();
    sleep(static_cast<unsigned>(seconds > 0 ? seconds : 0));
    beepOnConsole();
    sleep(1);
    beepOnConsole();
    sync();
    execlp("reboot", "reboot", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  return 0;
}

int UnitSystemControl::syncDisks() {
  sync();
  return 0;
}

}  // namespace platform
