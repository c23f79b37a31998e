/*
 * Waits on a UDP port for the stop token and remembers that it came; the same class can also send
 * it. open() binds first and joins the loop only on success, after which onReceive() sets the flag
 * that isStopped() reports and nothing here clears.
 */
#include "renewer/update/QNTselTerminator.h"

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/selterm/QNTselTermToken.h"

namespace {

// Every byte is compared, so the time taken does not tell how much of a guess was right.
bool isToken(const char* datagram, int length) {
  // Checked first, because the loop below reads the full token length and a shorter datagram would
  // not have filled those bytes.
  if (length != static_cast<int>(QNVselTermTokenLength)) return false;
  unsigned char differ = 0;
  for (size_t i = 0; i < QNVselTermTokenLength; ++i)
    differ |= static_cast<unsigned char>(datagram[i] ^ kSelTermToken[i]);
  return differ == 0;
}

}  // namespace

QNTselTerminator::QNTselTerminator(int32_t port, bool loopbackOnly)
    : loopbackOnly_(loopbackOnly), port_(port) {}

int QNTselTerminator::open(QNTselFDSET& loop, int mode) {
  if (const int r = socket_.bindPort(port(), mode); r < 0) return r;
  loop.addRcv(this, socket_.descriptor());
  return 0;
}

bool QNTselTerminator::onReceive(int64_t) {
  char datagram[kMaxDatagram];
  const int n = socket_.receiveDatagramNow(datagram, sizeof datagram);
  if (isToken(datagram, n)) {
    sender_ = socket_.lastSender();
    // The sender is stored before this check, so isStopped() can hand out a sender and still
    // return false.
    if (!loopbackOnly_ || sender_.isLoopback()) stopped_ = true;
  }
  return true;
}

bool QNTselTerminator::isStopped(QNTsockAddr* sender) const {
  if (sender != nullptr) *sender = sender_;
  return stopped_;
}

int QNTselTerminator::sendToken(uint32_t hostOrderAddress) const {
  QNTinetAddr end;
  end.set(hostOrderAddress, port());
  QNTudpSocket out;
  if (const int r = out.setDestination(end); r < 0) return r;
  const int sent = out.sendDatagram(kSelTermToken, static_cast<int>(QNVselTermTokenLength));
  (void)out.close();
  return sent == static_cast<int>(QNVselTermTokenLength) ? 0 : -1;
}
