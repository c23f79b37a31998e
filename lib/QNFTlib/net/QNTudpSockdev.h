// A text output device whose output leaves as UDP datagrams: how log lines reach the
// log collector. Each flush sends the gathered text and a closing NUL as one datagram;
// text beyond 1400 bytes goes out in 1400-byte pieces without NUL, so a receiver tells
// a complete line from a piece. Not a reliable channel: a lost datagram is a lost line.
#pragma once

#include <array>
#include <cstdint>

#include "QNFTlib/net/QNTudpSocket.h"
#include "QNFTlib/print/QNTout.h"

class QNTastr;
class QNTastrc;
class QNTstr;

class QNTudpSockdev : public QNTudpSocket, public QNTout {
 public:
  static constexpr int kMaxDatagram = 1400;

  QNTudpSockdev() = default;
  // Pending text is not sent.
  ~QNTudpSockdev() override { leaveFanOuts(); }

  // 1 when taken; 0 when 1400 bytes were pending and sending them failed.
  int putc(int c) override;
  // 0; -2 for null data or a negative length; the negative send result on failure.
  int write(const void* data, int n) override;
  int puts(const char* text) override;
  // Sends the pending text with its NUL when anything was written since the last
  // flush: the send result; else 0 and nothing is sent.
  int flush(bool sync) override;
  bool isFull() override { return false; }

  // The string as a line of its own: flush, write, flush.
  int sendText(const QNTastrc& text);
  // One datagram of at most 1400 bytes within timeoutUs: 2 a complete line, 1 a piece,
  // 0 on time-out, or the negative receive result.
  int receiveText(QNTastr& text, int64_t timeoutUs);
  // The older processes' forms. sendStr: flush, write, flush, ending at a failed step;
  // the first non-zero result of the three. receiveStr appends the datagram's text (up
  // to its first NUL) to text; results as receiveText.
  int sendStr(const QNTstr& text);
  int receiveStr(QNTstr& text, long long timeoutUs);

 private:
  int sendPending();
  // The three steps of a line of its own; results of the first and the last flush.
  struct LineResult {
    int first = 0;
    int last = 0;
    bool failed = false;
  };
  LineResult sendLine(const char* data, int n);
  // One datagram into the receive buffer, NUL-terminated: the receive result.
  int receiveDatagramText(int64_t timeoutUs);
  int lineState(int received) const { return receive_[received - 1] == '\0' ? 2 : 1; }

  std::array<char, kMaxDatagram + 1> transmit_{};
  std::array<char, kMaxDatagram + 1> receive_{};
  int pending_ = 0;
  bool dirty_ = false;
};
