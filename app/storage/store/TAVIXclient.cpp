/*
 * Drains the hub's socket on each wake-up and turns every known message code into a call on the
 * store. onReceive reads until nothing waits or the limit is reached, handle dispatches each
 * message, and checkForGap runs once afterwards, so several losses in one burst lead to one
 * request. Without a store, messages are read and dropped.
 */
#include "TAVIXclient.h"

#include <poll.h>
#include <sys/socket.h>

#include "MyStore.h"
#include "app/common/MessageCodes.h"

namespace {

// A zero timeout makes this a pure test that never blocks the loop.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

}  // namespace

void TAVIXclient::setStore(MyStore* store) {
  store_ = store;
  // A non-zero receiveBuffer_ marks the enlargement as done, so it happens once per object.
  if (store_ == nullptr || receiveBuffer_ != 0 || getFd() < 0) return;
  enlargeReceiveBuffer();
  store_->linkBuffer(receiveBuffer_);
}

bool TAVIXclient::onReceive(int64_t) {
  // Reads all that waits, so a burst never outgrows the socket's buffer.
  for (int reads = 0; reads < kDrainLimit; ++reads) {
    QNTudpcommMsg* message = receive(0);
    // Tested before the message, so after a close nothing more is handled and the gap check is
    // skipped.
    if (serverClosed()) return false;
    if (message != nullptr) {
      handle(*message);
      continue;
    }
    // A keep-alive answered on the way ends the read as an empty socket does.
    if (!readable(getFd())) break;
  }
  checkForGap();
  return true;
}

void TAVIXclient::enlargeReceiveBuffer() {
  const int fd = getFd();
  int size = kReceiveBufferBytes;
  (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  // setsockopt can succeed with a smaller size than asked, so the granted size is read back.
  int got = 0;
  socklen_t length = sizeof got;
  (void)::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &got, &length);
  // The system's cap on SO_RCVBUF yields to a process that may lift it.
  if (got < kReceiveBufferBytes) {
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
    (void)::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &got, &length);
  }
  // 1 stands for an unknown size and keeps setStore from trying again.
  receiveBuffer_ = got > 0 ? got : 1;
}

void TAVIXclient::checkForGap() {
  const uint32_t lost = lostPackets();
  if (lost == lostSeen_) return;
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFE to 1 gives 3.
  const uint32_t gap = lost - lostSeen_;
  lostSeen_ = lost;
  if (store_ != nullptr) store_->requestStore(gap);
}

void TAVIXclient::handle(QNTudpcommMsg& message) {
  if (store_ == nullptr) return;
  uint32_t code = static_cast<uint32_t>(-1);
  message.getU32(code);
  switch (code) {
    case ipd_core_clientPresence: {
      uint32_t mask = 0;
      // A message without its mask is ignored, unlike factoryDefaults below, which goes ahead with
      // 0.
      if (message.getU32(mask)) store_->clientPresence(mask);
      break;
    }
    case ipd_tel_registered: store_->setDefaultNtp(); break;
    case ipd_core_sysvarUpdate: store_->applyVariables(message); break;
    case ipd_tel_serverAvailable:
    case ipd_stor_registerRequest: store_->registerDevice(); break;
    case ipd_html_swVersions: store_->softwareVersions(message); break;
    case ipd_core_buddyList: store_->receiveBuddyList(message); break;
    case ipd_stor_factoryDefaults: {
      uint32_t options = 0;
      message.getU32(options);  // 0 when the message ends first
      store_->factoryDefaults(options);
      break;
    }
    case ipd_stor_setTime: {
      uint64_t time = 0;
      if (message.getU64(time)) store_->setUserTime(time);
      break;
    }
    case ipd_stor_settingsDump: {
      QNTastr file;
      if (message.getAstr(file))
        // The store logs a dump it could not write.
        (void)store_->settingsDump(std::string(file.text(), static_cast<size_t>(file.length())));
      break;
    }
    case ipd_stor_configTransfer: store_->configTransfer(message); break;
    default: break;
  }
}
