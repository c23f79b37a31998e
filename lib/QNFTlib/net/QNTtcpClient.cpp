/*
 * Hands one connection's received bytes to the subclass and drains its queue of owned transmit
 * items in order. enqueue sends at once and asks the loop for onTransmit only when the socket
 * blocks with data left; onTransmit then goes on from the same head item. Both callbacks check
 * closed_ last and delete the object when it is set, so nothing may touch the object after they
 * return false.
 */
#include "QNFTlib/net/QNTtcpClient.h"

#include "QNFTlib/containers/QNTlistIter2.h"
#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/select/QNTselFDSET.h"

QNTtcpClient::~QNTtcpClient() { clearQueue(true); }

bool QNTtcpClient::onReceive(int64_t) {
  readAvailable(socket_);
  if (!closed_) return true;
  delete this;
  return false;
}

bool QNTtcpClient::onTransmit(int64_t) {
  bool pending = sendQueued();
  if (!closed_) return pending;
  delete this;
  return false;
}

void QNTtcpClient::readAvailable(QNTtcpSocket& socket) {
  // The extra byte keeps room for the NUL when a receive fills the whole chunk.
  char buffer[kReceiveChunk + 1];
  int count = socket.receiveTimeout(buffer, kReceiveChunk, -1);
  if (count <= 0) {
    closed_ = true;
    return;
  }
  buffer[count] = '\0';
  onData(buffer, count);
}

QNTtcpXmtDataBase* QNTtcpClient::firstItem() {
  QNTlistIter2<QNTtcpXmtDataBase*> it(queue_);
  QNTtcpXmtDataBase** first = it.get();
  return first == nullptr ? nullptr : *first;
}

void QNTtcpClient::dropFirstItem() {
  QNTlistIter2<QNTtcpXmtDataBase*> it(queue_);
  if (QNTtcpXmtDataBase** first = it.get()) {
    delete *first;
    it.remove();
  }
}

bool QNTtcpClient::sendQueued() {
  while (QNTtcpXmtDataBase* item = firstItem()) {
    const int result = sendQueue(*item);
    // The blocked item stays first with its progress kept: of 5000 bytes with 3000 taken, the next
    // pass starts at byte 3000.
    if (result == 0) return true;
    // A failed send gives up this item only; the next one may still go out.
    if (result < 0) item->consume(-1);
    dropFirstItem();
  }
  return false;
}

void QNTtcpClient::enableTransmit() {
  // Without a loop the data just stays queued. QNTtcpServer sets loop_ before onAccepted, so a
  // subclass can enqueue from there.
  if (loop_ != nullptr) loop_->addXmt(this, socket_.descriptor());
}

void QNTtcpClient::enqueue(QNTtcpXmtDataBase* item) {
  if (item == nullptr) return;
  queue_.add(item);
  if (sendQueued()) enableTransmit();
}

int QNTtcpClient::sendQueue(QNTtcpXmtDataBase& item) {
  for (;;) {
    int64_t offset = 0;
    int32_t count = 0;
    int sent = 0;
    // Asked anew each round, because consume moves the offset and an item may switch between file
    // and memory.
    const int file = item.fileRange(offset, count);
    if (file >= 0) {
      sent = socket_.sendFile(file, offset, count);
      // A file shorter than announced ends the item where it ends.
      if (sent == QNNnetError::kFileEnded) {
        item.consume(-1);
        return 1;
      }
    } else if (const uint8_t* bytes = item.data(count)) {
      int32_t moreCount = 0;
      const uint8_t* more = item.dataAfter(moreCount);
      sent = more != nullptr && moreCount > 0 ? socket_.sendPair(bytes, count, more, moreCount)
                                              : socket_.send(bytes, count, 0);
    } else {
      return 1;
    }
    if (sent <= 0) return sent;
    item.consume(sent);
  }
}

int QNTtcpClient::sendRaw(const void* bytes, int count) { return socket_.send(bytes, count, 0); }

void QNTtcpClient::clearQueue(bool all) {
  QNTlistIter2<QNTtcpXmtDataBase*> it(queue_);
  if (!all && it.get() != nullptr) it.next();
  // No next() here: the loop relies on remove() leaving the iterator on the following item.
  while (QNTtcpXmtDataBase** item = it.get()) {
    delete *item;
    it.remove();
  }
}
