/*
 * Wraps one descriptor, fd_, without a buffer: a transfer is a single system call and its result
 * is judged at once. fd_ is -1 whenever nothing is open, and reads and writes then fail in the
 * kernel. Texts go out through write, and timed input waits in getcTimeout before getc fetches the
 * byte.
 */
#include "QNFTlib/files/QNTlxIOdev.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/serial/SerialPort.h"

QNTlxIOdev::QNTlxIOdev(const char* path) { (void)open(path); }

QNTlxIOdev::~QNTlxIOdev() {
  leaveFanOuts();
  close();
}

bool QNTlxIOdev::open(const char* path) {
  close();
  if (path == nullptr || *path == '\0') return false;
  fd_ = platform::serialPort().open(path);
  return fd_ >= 0;
}

void QNTlxIOdev::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int QNTlxIOdev::lastError() { return errno; }

int QNTlxIOdev::setBlocking(bool on) {
  if (fd_ < 0) return kClosed;
  const int flags = fcntl(fd_, F_GETFL);
  if (flags < 0) return kFcntlFailed;
  // Just the O_NONBLOCK bit changes; the other status flags are written back as read.
  const int wanted = on ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
  if (fcntl(fd_, F_SETFL, wanted) < 0) return kFcntlFailed;
  return 0;
}

int QNTlxIOdev::getc() {
  // Unsigned, so that a received 0xFF comes back as 255 and not as the failure value -1.
  unsigned char byte = 0;
  return ::read(fd_, &byte, 1) < 1 ? -1 : byte;
}

int QNTlxIOdev::getcTimeout(uint64_t microseconds) {
  pollfd wanted{fd_, POLLIN, 0};
  // ppoll wants nanoseconds below one second: 2500000 microseconds give 2 s and 500000000 ns.
  timespec wait{static_cast<time_t>(microseconds / 1000000),
                static_cast<long>(microseconds % 1000000 * 1000)};
  const int ready = ppoll(&wanted, 1, &wait, nullptr);
  // A closed device, a hang-up or an error is taken by the read, which then fails.
  if (ready == 0 || (ready < 0 && errno == EINTR)) return kNoInput;
  return getc();
}

int QNTlxIOdev::read(void* buf, int n) {
  return static_cast<int>(::read(fd_, buf, n > 0 ? static_cast<size_t>(n) : 0));
}

int QNTlxIOdev::putc(int c) {
  const auto byte = static_cast<unsigned char>(c);
  return ::write(fd_, &byte, 1) == 1 ? 1 : 0;
}

int QNTlxIOdev::write(const void* data, int n) {
  if (data == nullptr || n < 0) return -1;
  // A short write also gives -1 although some bytes have gone out, so repeating the whole block
  // sends those twice.
  return ::write(fd_, data, static_cast<size_t>(n)) == n ? 0 : -1;
}

int QNTlxIOdev::puts(const char* text) {
  if (text == nullptr) return -1;
  return write(text, static_cast<int>(std::strlen(text)));
}
