#include "TAVIXstopSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <unistd.h>

#include "QNFTlib/select/QNTselFDSET.h"
#include "TAVIXclient.h"
#include "app/common/IPClogger.h"

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

// The handler's way out: the write end of the pipe.
std::atomic<int> gStopPipe{-1};

void onStopSignal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  const int fd = gStopPipe.load(std::memory_order_relaxed);
  if (fd >= 0) (void)::write(fd, &byte, 1);
  errno = saved;
}

void setHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kStopSignals) sigaction(number, &action, nullptr);
}

const char* signalName(int number) {
  switch (number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "a signal";
  }
}

}  // namespace

TAVIXstopSignals::TAVIXstopSignals(QNTselFDSET& loop, TAVIXclient& link, IPClogger& log)
    : link_(link), log_(log) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  gStopPipe.store(pipe_[1]);
  setHandler(onStopSignal);
  loop.addRcv(this, pipe_[0]);
}

TAVIXstopSignals::~TAVIXstopSignals() {
  if (pipe_[0] < 0) return;
  setHandler(SIG_IGN);
  gStopPipe.store(-1);
  for (int fd : pipe_) ::close(fd);
}

bool TAVIXstopSignals::onReceive(int64_t) {
  unsigned char signals[16];
  const ssize_t n = ::read(pipe_[0], signals, sizeof signals);
  if (n <= 0 || link_.terminated()) return true;
  log_.logLine(
      1, std::string("Got ") + signalName(signals[0]) + ": writing pending changes and ending");
  link_.stop();
  return true;
}
