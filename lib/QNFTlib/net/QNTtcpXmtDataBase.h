// One piece of data waiting in a TCP connection's transmit queue: it offers the bytes
// not yet sent and is told how many went out. Bytes that lie in a file can be offered
// as a range of it instead, which the connection sends from the file to the socket
// without copying them through memory. Not a buffer for received data.
#pragma once

#include <cstdint>

class QNTtcpXmtDataBase {
 public:
  QNTtcpXmtDataBase() = default;
  QNTtcpXmtDataBase(const QNTtcpXmtDataBase&) = delete;
  QNTtcpXmtDataBase& operator=(const QNTtcpXmtDataBase&) = delete;
  virtual ~QNTtcpXmtDataBase() = default;

  // The bytes still to send (their number in count), or null when nothing is left.
  virtual const uint8_t* data(int32_t& count) = 0;
  // n bytes went out; a negative n drops the rest.
  virtual void consume(int32_t n) = 0;
  // Bytes that may go out in the same send right behind those data() offers (their
  // number in count), or null (the default). consume is then told the sum of both.
  virtual const uint8_t* dataAfter(int32_t& count) {
    count = 0;
    return nullptr;
  }
  // When the next bytes are best sent from a file: its descriptor, with the offset of
  // the next byte and the most to send now (consume is told what went out). -1 (the
  // default) sends whatever data() offers; asked before data() every time.
  virtual int fileRange(int64_t& offset, int32_t& count) {
    offset = 0;
    count = 0;
    return -1;
  }
};
