/*
 * Turns the two stop signals into an atomic flag and a byte in a pipe. The handler records the
 * first signal and writes each number to the pipe; a MyStopWatch registered on a loop wakes on it
 * and empties it. The watch itself ends nothing: the flag stays set after the pipe is drained, and
 * the loop finds it through requested().
 */
#include "app/common/MyStopSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <unistd.h>

#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselectSet.h"

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

std::atomic<int> gFirst{0};
// The handler's way out: the pipe that carries each signal's number.
std::atomic<int> gWriteEnd{-1};
int gReadEnd = -1;
std::once_flag gCaught;

// This interrupts arbitrary code, so it keeps to atomics and write, which are allowed in a signal
// handler; locks, allocation and printing are not.
void onStopSignal(int number) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  int expected = 0;
  (void)gFirst.compare_exchange_strong(expected, number, std::memory_order_relaxed);
  const auto byte = static_cast<unsigned char>(number);
  const int fd = gWriteEnd.load(std::memory_order_relaxed);
  if (fd >= 0) (void)::write(fd, &byte, 1);  // a full pipe is readable already
  errno = saved;
}

}  // namespace

namespace MyStopSignals {

void catchSignals() {
  std::call_once(gCaught, [] {
    int fds[2];
    // Non-blocking ends keep the handler from hanging on a full pipe and let drain stop at an
    // empty one. Without a pipe the handler still sets the flag, so requested() works but no loop
    // is woken.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      gReadEnd = fds[0];
      gWriteEnd.store(fds[1]);
    }
    // The handlers are installed after the pipe ends are stored, so a signal caught from here on
    // finds the pipe.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kStopSignals) sigaction(number, &action, nullptr);
  });
}

bool requested() { return gFirst.load(std::memory_order_relaxed) != 0; }

int firstSignal() { return gFirst.load(std::memory_order_relaxed); }

const char* name(int number) {
  switch (number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "a signal";
  }
}

int descriptor() { return gReadEnd; }

int take(unsigned char* numbers, int size) {
  if (gReadEnd < 0 || size <= 0) return 0;
  // An empty pipe makes read fail instead of wait, and that counts as 0 signals.
  const ssize_t n = ::read(gReadEnd, numbers, static_cast<size_t>(size));
  return n > 0 ? static_cast<int>(n) : 0;
}

}  // namespace MyStopSignals

MyStopWatch::MyStopWatch() { MyStopSignals::catchSignals(); }

bool MyStopWatch::watchOn(QNTselFDSET& loop) {
  const int fd = MyStopSignals::descriptor();
  return fd >= 0 && loop.addRcv(this, fd) != 0;
}

namespace {
void drain() {
  unsigned char numbers[16];
  // A full buffer may leave more behind, so reading goes on until nothing comes; leftover bytes
  // would keep the descriptor readable.
  while (MyStopSignals::take(numbers, sizeof numbers) > 0) {}
}
}  // namespace

// The loop's stop rule, asked after this step, ends the loop.
bool MyStopWatch::onReceive(int64_t) {
  drain();
  return true;
}

int MyStopWatch::onReadable() {
  drain();
  return 0;
}

void MyStopWatch::addToSelect(QNTselectSet& set, int64_t) {
  const int fd = MyStopSignals::descriptor();
  if (fd >= 0) (void)set.add(fd, this, QNTselectSet::kRead);
}

void MyStopWatch::onSelect(int, uint32_t, int64_t) { drain(); }
