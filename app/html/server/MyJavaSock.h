// The applet relay of the web process, on TCP port 7177: a client that cannot speak the
// core link (the applet of the classic connect page) logs in with the unit password and
// then gets every core-link message that reaches the web process, framed (C5 39, a
// big-endian length, the message from its code on), and may send a fixed set of codes
// back into the core link; on request it gets the meter block every 300 ms. One client
// at a time: while one is connected, nothing listens. Sends never block the select loop:
// frames the client has not taken wait here, up to a bound past which the client is
// dropped. Not thread-safe: the select loop's thread owns it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/net/QNTtcpSocket.h"
#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNFTlib/select/QNTselXmt.h"
#include "QNFTlib/shm/QNTpacketDec1.h"
#include "QNFTlib/shm/QNTpacketEnc1.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/MyLoginGuard.h"

class IPClogger;
class QNTudpClient;

class MyJavaSock : public QNTselRcv, public QNTselTim, public QNTselXmt {
 public:
  enum State : int32_t { kNotListening = 0, kListening = 1, kConnected = 2 };
  static constexpr uint16_t kPort = 7177;
  static constexpr int kBacklog = 1;
  static constexpr int kReceiveBytes = 2000;
  static constexpr int kDecoderBytes = 2100;
  static constexpr int kEncoderBytes = 100;
  // The largest message the relay passes into the core link.
  static constexpr int kMaxMessage = 4000;
  // Frames waiting for a client that does not read, at most; beyond it the client goes.
  static constexpr int kMaxUnsent = 256 * 1024;
  static constexpr int64_t kFirstMeterUs = 1'000'000;
  static constexpr int64_t kMeterPeriodUs = 300'000;
  // A connection that has not logged in by then is closed: one client at a time, so a
  // silent one would keep everybody else out.
  static constexpr int64_t kLoginWindowUs = 5'000'000;
  static constexpr int64_t kSlowSendUs = 200'000;
  // The meter message, both ways.
  static constexpr int kMeterRequestBytes = 8;
  static constexpr int kMeterWords = 4;
  // The unit password, read at each login.
  using PasswordSource = std::function<QNTastr()>;

  // Listens on port (every IPv4 interface): listening() tells whether it could.
  MyJavaSock(IPClogger& log, uint16_t port);
  ~MyJavaSock() override;

  bool listening() const { return state_ == kListening; }
  State state() const { return state_; }
  bool loggedIn() const { return loggedIn_; }
  int fd() const { return socket_.descriptor(); }

  bool onReceive(int64_t now) override;
  int64_t onTimer(int64_t now) override;
  bool onTransmit(int64_t now) override;
  // Every core-link message the web process receives passes here first.
  void forwardToApplet(const QNTudpcommMsg& message);

  void setCoreClient(QNTudpClient* client) { coreLink_ = client; }
  void setMeterBlock(const void* block) { meterShare_ = block; }
  void setPasswordSource(PasswordSource source) { passwordSource_ = std::move(source); }
  void cancelTimer() { QNTselTim::cancel(); }

 private:
  bool acceptClient(int64_t now);
  bool receiveFromClient(int64_t now);
  void fromApplet(const uint8_t* payload, int length, int64_t now);
  void login(const uint8_t* payload, int length, int64_t now);
  void meterRequest(const uint8_t* payload, int length, int64_t now);
  void toCore(const uint8_t* payload, int length, uint32_t code);
  void sendFrame(const uint8_t* payload, int length);
  void sendAnswer(uint32_t code);
  void flush();
  // Closes the client's connection and listens again: false when that failed (the relay
  // then stops for the rest of the process).
  bool backToListening();
  void logLine(int level, const std::string& text);

  State state_ = kNotListening;
  QNTpacketEnc1 encoder_{kEncoderBytes};
  QNTpacketDec1 decoder_{kDecoderBytes};
  uint8_t rxBuffer_[kReceiveBytes] = {};
  uint16_t port_;
  IPClogger* log_;
  QNTudpClient* coreLink_ = nullptr;
  const void* meterShare_ = nullptr;
  QNTudpcommMsg lastCall_;
  QNTtcpSocket socket_;
  bool loggedIn_ = false;
  std::string peerAddress_;
  PasswordSource passwordSource_;
  MyLoginGuard guard_;
};
