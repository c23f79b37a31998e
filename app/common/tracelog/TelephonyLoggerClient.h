// The writer half of the call-control log link, as the call engine uses it: registers
// with the log server, sends time-stamped lines and asks the server to write its store
// to a file. Also the connect step of the reader (TelephonyLogReader). A client that is
// not connected drops its lines; nothing is buffered or resent.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

#include "app/common/tracelog/TelephonyLogLink.h"

class TelephonyLoggerClient : public TelephonyLogLink {
 public:
  static constexpr int kMaxLinePayload = kDatagramSize - kHeaderSize - 3;  // 8181: after "MSG"
  static constexpr int kLineBufferSize = 8192;
  static constexpr int kReceiveFailed = -4;

  TelephonyLoggerClient();
  ~TelephonyLoggerClient() override;

  // Registers as a writer. The wait is an overall deadline in milliseconds; the
  // socket is closed on every failure (open a new one before the next attempt).
  // 0 connected, -1 no answer or a failed send or wait, kReceiveFailed.
  int connect(const char* host, uint16_t port, uint32_t waitMs) {
    return connectAs(host, port, kClient, waitMs);
  }
  [[nodiscard]] int connectAs(const char* host, uint16_t port, int index, uint32_t waitMs);
  // The two halves of connect for a caller that must not wait: a new socket sends the
  // registration (0, or -1 when it could not be sent), and pollConnect then looks for
  // the answer without blocking: 0 connected, 1 no answer yet, -1 or kReceiveFailed
  // when the attempt failed (the socket is closed).
  [[nodiscard]] int startConnect(const char* host, uint16_t port, int index = kClient);
  int pollConnect();

  // Bytes sent, or -1 when not connected or the send failed.
  int sendLine(const char* text, int length);
  int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int vprintf(const char* format, va_list args);
  // Collects one character of a line (beyond 8192 they are dropped); 0 or -1.
  int putChar(char c);
  int flushLine();
  // Asks the server to write its store to the unit path name; sent even when not
  // connected. 0, or -1 when it could not be sent.
  [[nodiscard]] int requestWriteFile(const char* name);
  int disconnect();

  // Sees every line handed to sendLine, connected or not, before it is stamped (the
  // tests of the call engine record the engine's lines with it); null removes it.
  using LineTap = void (*)(void* context, const char* text, int length);
  void setTap(LineTap tap, void* context) {
    tap_ = tap;
    tapContext_ = context;
  }

  bool connected() const { return connected_; }
  uint32_t clientId() const { return clientId_; }
  const sockaddr_in& serverAddress() const { return server_; }

 protected:
  void aim(const char* host, uint16_t port);
  int sendRegistration(int index);
  // Takes one datagram: 0 the server's acceptance, 1 another one, kReceiveFailed.
  int takeAnswer();

  uint32_t serverIp_ = 0;  // network order
  uint16_t serverPort_ = 0;
  sockaddr_in server_{};
  bool connected_ = false;
  uint32_t clientId_ = 0;
  std::unique_ptr<char[]> line_;
  int lineLength_ = 0;
  LineTap tap_ = nullptr;
  void* tapContext_ = nullptr;
};

// The process's one log-link client (the call engine's debug lines); its socket is
// closed at process exit.
TelephonyLoggerClient& processLogLink();
