// One piece of data waiting in a TCP connection's transmit queue: it offers the bytes
// not yet sent and is told how many went out. Not a buffer for received data.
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
};
