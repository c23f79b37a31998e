#include "MyShutdownWatch.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "MyServer.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// The handler's only way out: the write end of the pipe.
std::atomic<int> gWriteEnd{-1};

void onSignal(int signalNumber) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  const int fd = gWriteEnd.load(std::memory_order_relaxed);
  if (fd >= 0) (void)::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

MyShutdownWatch::MyShutdownWatch(MyServer& server, int64_t graceUs)
    : server_(server), graceUs_(graceUs) {
  if (!platform::openPipe(readEnd_, writeEnd_, O_NONBLOCK)) return;
  gWriteEnd.store(writeEnd_.get());
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
}

MyShutdownWatch::~MyShutdownWatch() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
  gWriteEnd.store(-1);
}

bool MyShutdownWatch::onReceive(int64_t) {
  unsigned char signals[16];
  const ssize_t n = ::read(readEnd_.get(), signals, sizeof signals);
  for (ssize_t i = 0; i < n; ++i) server_.onShutdownSignal(signals[i]);
  followShutdown();
  return true;
}

void MyShutdownWatch::followShutdown() {
  if (server_.shutdownState() == 0 || graceUs_ <= 0) return;
  const uint64_t end = server_.shutdownTime() + static_cast<uint64_t>(graceUs_);
  if (end == armedFor_) return;
  armedFor_ = end;
  setDeadline(static_cast<int64_t>(end));
}

// Nothing to do here: the loop step that this timer ends checks the shutdown.
int64_t MyShutdownWatch::onTimer(int64_t) { return 0; }
