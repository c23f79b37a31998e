// The link between collectors over TCP. Server side: listens (7996 by default), takes
// one viewing collector at a time, sends it every stored line and then every new one,
// each as its text and a zero byte, and listens again when it goes. A viewer of the unit
// itself (127.0.0.1) holds the port alone: the listening socket gives way to it. While a
// viewer of another host is served the port still listens, so that one of the unit
// itself can take its place (the other is told so and closed); a second one of another
// host is closed at once. The socket does not block: what
// a send leaves is sent at the next writable event, and a client that takes nothing for
// 10 s while lines wait is dropped. Client side: connects, and stores every line it
// receives. Wire: lines with a zero byte each, from server to client only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTtcpSocket.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/select/QNTselectHolder.h"

class QNTlogger;
class QNTprint;

class MyTCPsock : public QNTtcpSocket, public QNTselectHolder {
 public:
  static constexpr int kIdle = 0;
  static constexpr int kListening = 1;
  static constexpr int kSending = 2;
  static constexpr int kCaughtUp = 3;
  static constexpr int kConnecting = 100;
  static constexpr int kConnected = 101;
  static constexpr int kClosed = -1;

  static constexpr int kReceiveBuffer = 1600;
  static constexpr int64_t kConnectTimeoutUs = 5'000'000;
  static constexpr int64_t kStallTimeoutUs = 10'000'000;
  // What one writable event hands to the socket at most.
  static constexpr size_t kSendBatch = 32 * 1024;
  // The longest line a client keeps.
  static constexpr int kMaxLine = 64 * 1024;
  // The last line a viewer of another host gets when one of the unit itself takes over.
  static constexpr const char* kTakenOver =
      "------ A viewer on the unit itself has taken over: connection closed.\n";

  // printer: for the link's messages, or null for none.
  MyTCPsock(QNTlogger& store, QNTprint* printer);
  ~MyTCPsock() override;

  // 0 and kListening, or the failure (the message printed when there is a printer).
  [[nodiscard]] int listen(uint16_t port);
  // Starts a non-blocking connection: 0 and kConnecting, or the failure.
  [[nodiscard]] int connect(const QNTinetAddr& server);
  void wakeSend();

  void addToSelect(QNTselectSet& set, int64_t nowUs) override;
  void onSelect(int event, uint32_t userWord, int64_t nowUs) override;

  int state() const { return state_; }
  // The port the link listens on (the system's choice for 0), or -1.
  int listeningPort() const { return port_; }
  // Feeds received bytes to the pending line, as the client does with each receive.
  void takeBytes(const char* data, int n);

 private:
  int openListener(uint16_t port);
  void printMessage(const char* text);
  void onServerEvent(int event, int64_t nowUs);
  void onClientEvent(int event);
  void sendSome(int64_t nowUs);
  void dropClient();
  void startViewer();
  void onStandbyEvent(int event);

  QNTlogger& store_;
  int state_ = kIdle;
  std::unique_ptr<char[]> receive_;
  QNTstr pending_;
  bool overlong_ = false;
  int port_ = -1;
  QNTprint* printer_;
  // What is handed to the socket but not yet taken, from outAt_ on.
  std::string out_;
  size_t outAt_ = 0;
  // Since when lines wait without the client taking any; 0 when none wait.
  int64_t waitingSinceUs_ = 0;
  int64_t connectDeadlineUs_ = 0;
  // The listening socket while a viewer of another host is served; closed otherwise.
  QNTtcpSocket standby_;
};
