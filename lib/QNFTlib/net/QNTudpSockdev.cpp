/*
 * Gathers written text in transmit_ and sends it as datagrams, with a NUL marking the end of a
 * line. write and putc send only when the buffer cannot take more; flush sends the rest with the
 * NUL. dirty_ stays set while a line is unfinished, even when pending_ is back at 0, so the
 * closing NUL still goes out.
 */
#include "QNFTlib/net/QNTudpSockdev.h"

#include <cstring>

#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/strings/QNTastr.h"

// A full buffer leaves without NUL: the line goes on in the next datagram.
int QNTudpSockdev::sendPending() {
  int result = sendDatagram(transmit_.data(), pending_);
  if (result < 0) return result;
  pending_ = 0;
  return 0;
}

int QNTudpSockdev::putc(int c) {
  if (pending_ >= kMaxDatagram && sendPending() < 0) return 0;
  transmit_[pending_++] = static_cast<char>(c);
  dirty_ = true;
  return 1;
}

int QNTudpSockdev::write(const void* data, int n) {
  if (data == nullptr || n < 0) return -2;
  if (n == 0) return 0;
  const char* bytes = static_cast<const char*>(data);
  if (pending_ + n <= kMaxDatagram) {
    std::memcpy(transmit_.data() + pending_, bytes, static_cast<size_t>(n));
    pending_ += n;
    dirty_ = true;
    return 0;
  }
  if (pending_ > 0) {
    // Older bytes go first, or the line would arrive out of order.
    int result = sendPending();
    if (result < 0) return result;
  }
  // Full blocks skip the buffer: 2 * kMaxDatagram + 5 bytes give two datagrams and leave 5
  // pending.
  while (n >= kMaxDatagram) {
    int result = sendDatagram(bytes, kMaxDatagram);
    if (result < 0) return result;
    bytes += kMaxDatagram;
    n -= kMaxDatagram;
  }
  std::memcpy(transmit_.data(), bytes, static_cast<size_t>(n));
  pending_ = n;
  dirty_ = true;
  return 0;
}

int QNTudpSockdev::puts(const char* text) {
  if (text == nullptr) return -2;
  return write(text, static_cast<int>(std::strlen(text)));
}

int QNTudpSockdev::flush(bool) {
  if (!dirty_) return 0;
  // pending_ may equal kMaxDatagram here, so the buffer needs one byte beyond that.
  transmit_[pending_] = '\0';
  int result = sendDatagram(transmit_.data(), pending_ + 1);
  // Reset even when the send failed: the rest of that line is dropped, not repeated.
  pending_ = 0;
  dirty_ = false;
  return result;
}

QNTudpSockdev::LineResult QNTudpSockdev::sendLine(const char* data, int n) {
  LineResult r;
  // Ends any unfinished line first, so that data starts a line of its own.
  r.first = flush(false);
  if (r.first < 0) {
    r.failed = true;
    return r;
  }
  const int written = write(data, n);
  if (written < 0) {
    r.last = written;
    r.failed = true;
    return r;
  }
  r.last = flush(false);
  r.failed = r.last < 0;
  return r;
}

int QNTudpSockdev::sendText(const QNTastrc& text) {
  const LineResult r = sendLine(text.text(), text.length());
  return r.first < 0 ? r.first : r.last;
}

int QNTudpSockdev::sendStr(const QNTstr& text) {
  const LineResult r = sendLine(text.cstr(), text.length());
  if (r.failed) return r.first < 0 ? r.first : r.last;
  // With first 4 and last 6 this gives 4, where sendText gives 6.
  return r.first != 0 ? r.first : r.last;
}

int QNTudpSockdev::receiveDatagramText(int64_t timeoutUs) {
  const int n = receiveDatagram(receive_.data(), kMaxDatagram, timeoutUs);
  if (n >= 1) receive_[n] = '\0';
  return n;
}

int QNTudpSockdev::receiveText(QNTastr& text, int64_t timeoutUs) {
  const int n = receiveDatagramText(timeoutUs);
  if (n < 1) return n;
  // Replaces text, while receiveStr appends; both leave it untouched when n is below 1.
  text = QNTastrc(receive_.data());
  return lineState(n);
}

int QNTudpSockdev::receiveStr(QNTstr& text, long long timeoutUs) {
  const int n = receiveDatagramText(timeoutUs);
  if (n < 1) return n;
  text += QNTstr(receive_.data());
  return lineState(n);
}
