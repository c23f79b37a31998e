/*
 * Opens a netlink socket bound to the kernel's event group and waits on it with select for one
 * event at a time. The socket and its receive buffer are made together in open and released
 * together in close.
 */
#include "QNFTlib/uevent/QNTueventListener.h"

#include <cstring>
#include <linux/netlink.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QNFTlib/strings/QNTastr.h"

namespace {
constexpr uint32_t kKernelEventGroup = 1;
}

int QNTueventListener::open() {
  close();
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  if (fd < 0) return -1;
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  local.nl_pad = 0;
  local.nl_pid = static_cast<uint32_t>(::getpid());
  local.nl_groups = kKernelEventGroup;
  static_assert(sizeof local == 12, "the netlink address is 12 bytes");
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd);
    return -2;
  }
  // Set only after bind succeeded, so a failed open leaves the listener closed and receive returns
  // -1.
  descriptor_ = fd;
  buffer_ = new char[static_cast<size_t>(bufferSize_) + 1];
  return 0;
}

void QNTueventListener::close() {
  delete[] buffer_;
  buffer_ = nullptr;
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

int QNTueventListener::receive(QNTastr& out, int64_t timeoutUs) {
  if (buffer_ == nullptr) return -1;
  for (;;) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(descriptor_, &readable);
    // 2500000 becomes 2 s and 500000 us; a negative timeout passes null to select instead.
    timeval wait{static_cast<time_t>(timeoutUs / 1'000'000),
                 static_cast<suseconds_t>(timeoutUs % 1'000'000)};
    const int ready =
        ::select(descriptor_ + 1, &readable, nullptr, nullptr, timeoutUs < 0 ? nullptr : &wait);
    if (ready < 0) return -2;
    if (ready == 0) return 0;
    const ssize_t n = ::recv(descriptor_, buffer_, static_cast<size_t>(bufferSize_), 0);
    // A failed receive leaves the buffer untouched: nothing is appended.
    if (n < 0) return -2;
    // The extra byte allocated in open leaves room for this zero even when n equals bufferSize_.
    buffer_[n] = 0;
    out.append(buffer_);
    if (n < bufferSize_) return 1;
  }
}
