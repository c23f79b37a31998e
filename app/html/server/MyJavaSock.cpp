/*
 * Relays messages between one framed TCP client and the core link. The select loop enters through
 * three callbacks: onReceive accepts a client or decodes its frames, onTimer ends a connection
 * without login and later sends meter blocks, and onTransmit continues sends the socket could not
 * take at once. state_ and loggedIn_ decide what each callback does, and outgoing messages pass
 * through sendFrame, encoder_ and flush. A client is dropped through backToListening, which can
 * run deep inside a send, so a caller must look at state_ again before it goes on with the
 * connection.
 */
#include "html/server/MyJavaSock.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"

namespace {

constexpr int kLevelInfo = 1;
constexpr int kLevelNotice = 2;
constexpr int kLevelError = 3;
constexpr int kCodeBytes = 4;

// The codes a logged-in client may send, and where each goes in the core link.
struct Route {
  uint32_t code;
  int destination;
};
// The list of what a client may pass on: fromApplet refuses a code without an entry here. Login
// and meter requests are handled before the lookup, so the login entry serves only a client that
// is already logged in.
constexpr Route kRoutes[] = {
    {ipd_core_login, QNNclientType::kCore},
    {ipd_core_clientStats, QNNclientType::kCore},
    {ipd_core_sysvarUpdate, QNNclientType::kCore},
    {ipd_core_sysvarRequestAll, QNNclientType::kCore},
    {ipd_core_buddyList, QNNclientType::kCore},
    {ipd_core_buddyListRequest, QNNclientType::kCore},
    {ipd_core_call, QNNclientType::kCore},
    {ipd_core_notice, QNNclientType::kCore},
    {ipd_hw_playMelody, QNNclientType::kHardware},
    {ipd_tel_groupListQuery, QNNclientType::kTelephony},
    {ipd_tel_browseDevices, QNNclientType::kTelephony},
    {ipd_tel_buddyList, QNNclientType::kTelephony},
    {ipd_core_panicDial, QNNclientType::kUI},
};

const Route* findRoute(uint32_t code) {
  for (const Route& route : kRoutes) {
    if (route.code == code) return &route;
  }
  return nullptr;
}

// Codes and words inside a message have the low byte first, unlike the frame length: the bytes 01
// 02 00 00 give 513. Needs four readable bytes.
uint32_t readU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void writeU32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < kCodeBytes; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Errors of accept that leave the listening socket as good as before.
bool transientAcceptError(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED;
}

}  // namespace

MyJavaSock::MyJavaSock(IPClogger& log, uint16_t port)
    : port_(port), log_(&log), lastCall_(QNTudpClient::kHeaderSize, kMaxMessage) {
  // If this fails, state_ stays kNotListening and onReceive does nothing.
  if (socket_.listenPort(port_, kBacklog, QNTtcpSocket::kModeIPv4) == 0) {
    socket_.setBlocking(false);
    state_ = kListening;
  } else {
    (void)socket_.close();
  }
}

MyJavaSock::~MyJavaSock() = default;

void MyJavaSock::logLine(int level, const std::string& text) { log_->logLine(level, text); }

bool MyJavaSock::onReceive(int64_t now) {
  switch (state_) {
    case kListening: return acceptClient(now);
    case kConnected: return receiveFromClient(now);
    case kNotListening: break;
  }
  return true;
}

bool MyJavaSock::acceptClient(int64_t now) {
  QNTtcpSocket incoming;
  if (socket_.accept(&incoming) != 0) {
    if (transientAcceptError(errno)) return true;
    logLine(kLevelError, "Java server error: Cannot accept connection - stopped");
    return false;
  }
  socket_.takeOver(incoming);  // the listening socket closes: one client at a time
  socket_.setBlocking(false);
  (void)QNTselRcv::setFd(socket_.descriptor());
  state_ = kConnected;
  loggedIn_ = false;
  const QNTsockAddr peer = socket_.getPeerAddr();
  peerAddress_ = peer.toText(nullptr, 0, "", false);
  logLine(kLevelInfo,
          std::string("Java client connected from ") + peer.toText(nullptr, 0, "<noAddr>", true));
  (void)socket_.setLinger(false);
  // The login deadline: a client accepted at 10,000,000 us has until 15,000,000. login cancels it
  // on success.
  if (QNTselFDSET* loop = QNTselRcv::loop()) (void)loop->addTim(this, now + kLoginWindowUs);
  return true;
}

bool MyJavaSock::receiveFromClient(int64_t now) {
  const ssize_t result = ::recv(socket_.descriptor(), rxBuffer_, sizeof rxBuffer_, 0);
  if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
  // 0 means the peer has closed the connection; it ends the client just as an error does.
  if (result < 1) {
    logLine(kLevelInfo,
            "Java server: receive error " + std::to_string(result) + ", " + std::strerror(errno));
    return backToListening();
  }
  int length = decoder_.put(rxBuffer_, static_cast<int>(result));
  // One read can complete several frames or none. The payload belongs to the decoder, so a frame
  // is dropped only after it has been handled; if handling it ended the connection,
  // backToListening has already reset the decoder and there is nothing left to drop.
  while (length > 0 && state_ == kConnected) {
    fromApplet(decoder_.payload(), length, now);
    if (state_ != kConnected) break;  // the frame ended the connection
    length = decoder_.dropFrame();
  }
  return state_ != kNotListening;
}

void MyJavaSock::fromApplet(const uint8_t* payload, int length, int64_t now) {
  // Too short to hold a code, and readU32 would read past the end.
  if (length < kCodeBytes) return;
  const uint32_t code = readU32(payload);
  if (length > kMaxMessage) {
    logLine(kLevelNotice, "Java client message too long (" + std::to_string(length) +
                              " bytes, code " + std::to_string(code) + ") - dropped");
    return;
  }
  if (!loggedIn_) {
    if (code == ipd_core_login) {
      login(payload, length, now);
    } else {
      logLine(kLevelNotice,
              "Java client not logged in, message dropped (" + std::to_string(code) + ")");
    }
    return;
  }
  // Answered here and not in the core link. The code has no route, so the lookup below would
  // refuse it.
  if (code == ipd_html_meters) {
    meterRequest(payload, length, now);
    return;
  }
  if (findRoute(code) == nullptr) {
    logLine(kLevelNotice,
            "Java client not permitted to issue this message (" + std::to_string(code) + ")");
    return;
  }
  toCore(payload, length, code);
}

void MyJavaSock::login(const uint8_t* payload, int length, int64_t now) {
  const char* offered = reinterpret_cast<const char*>(payload + kCodeBytes);
  // The terminator may be missing, so the search stops at the end of the message. With a length of
  // 10, six bytes follow the code: "abc", a zero and two more give 3, six bytes without a zero
  // give 6.
  const void* end = std::memchr(offered, '\0', static_cast<size_t>(length - kCodeBytes));
  const int offeredLength = end != nullptr
                                ? static_cast<int>(static_cast<const char*>(end) - offered)
                                : length - kCodeBytes;
  const QNTastr password = passwordSource_ ? passwordSource_() : QNTastr();
  const MyLoginGuard::Result result =
      guard_.check(peerAddress_, offered, offeredLength, password, now);
  if (result == MyLoginGuard::Result::accepted) {
    loggedIn_ = true;
    QNTselTim::cancel();  // the login window
    logLine(kLevelInfo, "Java client logged in from " + peerAddress_);
    sendAnswer(ipd_core_loginAccepted);
    // The call message kept by forwardToApplet, so a client that logs in later still learns of it.
    // It follows the acceptance, which the client thus sees first.
    if (lastCall_.length() > 0) sendFrame(lastCall_.payload(), lastCall_.length());
    return;
  }
  logLine(
      kLevelNotice,
      "Java client login from " + peerAddress_ +
          (result == MyLoginGuard::Result::disabled ? " refused: no unit password set"
           : result == MyLoginGuard::Result::locked ? " refused: address locked after failed logins"
                                                    : " failed"));
  // Must come before backToListening, which empties the encoder and closes the socket.
  sendAnswer(ipd_core_loginRejected);
  (void)socket_.setLinger(true);  // the refusal reaches the client before the close
  (void)backToListening();
}

void MyJavaSock::meterRequest(const uint8_t* payload, int length, int64_t now) {
  // The code and one word: zero stops the meter blocks, any other value starts them. The timer is
  // cancelled in both cases, so a repeated request starts again with the one-second delay.
  if (length != kMeterRequestBytes) return;
  QNTselTim::cancel();
  QNTselFDSET* loop = QNTselRcv::loop();
  if (readU32(payload + kCodeBytes) != 0 && loop != nullptr)
    (void)loop->addTim(this, now + kFirstMeterUs);
}

// Call only with a code that findRoute knows, as its result is used without a test; fromApplet
// sees to that. Without a core link the message is dropped silently.
void MyJavaSock::toCore(const uint8_t* payload, int length, uint32_t code) {
  if (coreLink_ == nullptr) return;
  QNTudpcommMsg& message = coreLink_->newMsg();
  message.setPayload(payload, length);
  (void)coreLink_->sendMsg(message, findRoute(code)->destination);
}

// One timer has two uses, told apart by loggedIn_: before login it is the deadline, afterwards the
// meter period. The test of state_ covers a call that comes when the client has already gone.
int64_t MyJavaSock::onTimer(int64_t now) {
  if (state_ != kConnected) return 0;
  if (!loggedIn_) {
    logLine(kLevelNotice, "Java client dropped: no login in time");
    (void)backToListening();
    return 0;
  }
  if (meterShare_ != nullptr) {
    // 20 bytes: the code and four meter words. Without a meter block nothing is sent, but the
    // period goes on.
    uint8_t message[kCodeBytes * (1 + kMeterWords)];
    writeU32(message, ipd_html_meters);
    std::memcpy(message + kCodeBytes, meterShare_, kCodeBytes * kMeterWords);
    sendFrame(message, sizeof message);
  }
  return now + kMeterPeriodUs;
}

void MyJavaSock::forwardToApplet(const QNTudpcommMsg& message) {
  // Kept even while no client is connected; login sends it later. A newer call message replaces
  // it.
  if (message.length() >= kCodeBytes && readU32(message.payload()) == ipd_core_call)
    lastCall_.copyPayload(message);
  if (state_ == kConnected && loggedIn_) sendFrame(message.payload(), message.length());
}

void MyJavaSock::sendAnswer(uint32_t code) {
  uint8_t answer[kCodeBytes];
  writeU32(answer, code);
  sendFrame(answer, sizeof answer);
}

void MyJavaSock::sendFrame(const uint8_t* payload, int length) {
  // Tested before the frame is added, so the backlog stays bounded: with 262,000 bytes waiting, a
  // message of 200 exceeds 262,144 and the client is dropped instead.
  if (encoder_.length() + length > kMaxUnsent) {
    logLine(kLevelError, "Java client does not read (" + std::to_string(encoder_.length()) +
                             " bytes waiting) - dropped");
    (void)backToListening();
    return;
  }
  // Only this message is lost; the client stays connected.
  if (encoder_.appendFrame(payload, length) < 0) {
    logLine(kLevelNotice, "Java server: message of " + std::to_string(length) +
                              " bytes does not fit a frame - not sent");
    return;
  }
  flush();
}

void MyJavaSock::flush() {
  QNTselFDSET* loop = QNTselRcv::loop();
  const int64_t start = loop != nullptr ? loop->now() : 0;
  while (encoder_.length() > 0) {
    // The socket may take just a part; that part is consumed and the rest stays in order for the
    // next flush.
    const int sent = socket_.send(encoder_.data(), encoder_.length(), MSG_DONTWAIT);
    if (sent <= 0) break;  // full, or failed: the receive side notices a broken connection
    (void)encoder_.consume(sent);
  }
  if (loop == nullptr) return;
  if (loop->now() - start > kSlowSendUs)
    logLine(kLevelError, "Warning!!! Blocked while sending to Java client.");
  // Write readiness is watched only while bytes wait. An idle socket is nearly always writable and
  // would keep waking the loop.
  if (encoder_.length() > 0) {
    (void)loop->addXmt(this, socket_.descriptor());
  } else {
    QNTselXmt::unregister();
  }
}

bool MyJavaSock::onTransmit(int64_t) {
  if (state_ != kConnected) return false;
  flush();
  return encoder_.length() > 0;
}

// Clears the timer, the write watch, both buffers and the login before the port is opened again.
// lastCall_ stays, since it came from the core link and is meant for the next client too.
bool MyJavaSock::backToListening() {
  QNTselTim::cancel();
  QNTselXmt::unregister();
  // Nothing of this client may reach the next one.
  (void)encoder_.consume(encoder_.length());
  decoder_.reset();
  loggedIn_ = false;
  (void)socket_.close();
  // Set ahead of the attempt to listen and taken back below if that fails.
  state_ = kListening;
  logLine(kLevelInfo, "Java client disconnected.");
  const int result = socket_.listenPort(port_, kBacklog, QNTtcpSocket::kModeIPv4);
  if (result != 0) {
    logLine(kLevelError, "Java server error: Cannot listen (" + std::to_string(result) + ", " +
                             std::strerror(errno) + ") - stopped");
    state_ = kNotListening;
    QNTselRcv::unregister();
    return false;
  }
  socket_.setBlocking(false);
  (void)QNTselRcv::setFd(socket_.descriptor());
  return true;
}
