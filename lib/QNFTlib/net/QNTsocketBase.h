// The common part of the library's sockets: one descriptor with its blocking mode,
// options and time-limited receive, reported by result codes (QNTnetErrors.h), never
// by exceptions. Not a stream or a datagram socket by itself: see QNTtcpSocket and
// QNTudpSocket. Waits use poll(), so any descriptor number works.
#pragma once

#include <cstdint>
#include <sys/socket.h>

#include "QNFTlib/net/QNTsockAddr.h"

class QNTsocketBase {
 public:
  QNTsocketBase() = default;
  QNTsocketBase(const QNTsocketBase&) = delete;
  QNTsocketBase& operator=(const QNTsocketBase&) = delete;
  virtual ~QNTsocketBase();

  // An open descriptor gives 0 when allowOpen, else -8599; otherwise a new socket of
  // that family and type (-8598), blocking.
  [[nodiscard]] int open(bool datagram, bool ipv6, bool allowOpen);
  // The system close result; 0 when already closed.
  int close();
  // Hands the descriptor to the caller; the object is closed without closing it.
  int release();
  // Closes the own descriptor and takes the other's; the other is left closed.
  void takeOver(QNTsocketBase& other);

  int descriptor() const { return descriptor_; }
  bool isOpen() const { return descriptor_ >= 0; }
  bool isBlocking() const { return blocking_; }
  void setBlocking(bool on);

  int setOption(int level, int name, const void* value, socklen_t length);
  int getOption(int level, int name, void* value, socklen_t* length) const;
  // Reads the int option and writes newValue unless it is negative; the old value, a
  // failing system result, or -8590 when closed.
  [[nodiscard]] int exchangeIntOption(int level, int name, int newValue);
  int exchangeTtl(int newValue);
  int exchangeMulticastTtl(int newValue);
  int getTtl() const;           // -1 on failure
  int getMulticastTtl() const;  // -1 on failure
  // Linger with time 0, on when not graceful: the next close then resets the connection.
  int setLinger(bool graceful);
  int setReuseAddr(bool on);
  int setLowDelay();
  int setDontFragment(bool on);
  // The interface MTU minus 42 (IP, UDP and Ethernet headers), 0 when the query fails.
  int getMtuPayload(const char* interfaceName) const;
  // Sets the interface MTU to payload + 42; a failing query's result, else the result
  // of setting it.
  int setMtuPayload(const char* interfaceName, int payload);

  // Never raises SIGPIPE. Would-block counts as 0 bytes; other failures the negative
  // system result.
  int send(const void* data, int length, int flags);
  // Both pieces in one send, the second right behind the first; the count (of both
  // together) as send gives it.
  int sendPair(const void* first, int firstLength, const void* second, int secondLength);
  // Up to count bytes of the file fd from offset, straight from the file to the socket
  // (the file's own position stays). Bytes sent, 0 when the socket would block,
  // kFileEnded when the file holds nothing at offset, -1 on other failures.
  [[nodiscard]] int sendFile(int fd, int64_t offset, int count);
  // Time-outs in microseconds; a negative one receives at once (blocking per the mode).
  // receive gives -8584 on time-out, receiveTimeout gives 0.
  [[nodiscard]] int receive(void* buffer, int length, int64_t timeoutUs);
  [[nodiscard]] int receiveTimeout(void* buffer, int length, int64_t timeoutUs);
  // One receive: the count, -8581 when the peer closed, 0 on would-block, else -8580.
  [[nodiscard]] int receiveNow(void* buffer, int length);

  QNTsockAddr getPeerAddr() const;
  QNTsockAddr getLocalAddr() const;

 protected:
  explicit QNTsocketBase(int fd) : descriptor_(fd) {}

  // Waits until the descriptor has any of the poll events, for at most timeoutUs
  // (negative: no limit). 1 ready, 0 time-out, the negative system result on failure.
  static int waitFor(int fd, short events, int64_t timeoutUs);
  void adoptDescriptor(int fd);              // an owned new descriptor, blocking
  int intOption(int level, int name) const;  // -1 on failure

  bool blocking_ = true;
  int descriptor_ = -1;
};
