/*
 * Moves log lines between two collectors through one object that plays either server or client,
 * with state_ deciding which events it watches and how it takes them. As server, its own
 * descriptor first listens and then, once a viewer is accepted, becomes the viewer's connection
 * while the listening socket moves to standby_. Lines go from the store through out_ to the
 * viewer, and wakeSend() restarts that flow when it has run dry. As client, received bytes go
 * through takeBytes(), which joins them into lines in pending_ and stores them.
 */
#include "app/logger/link/MyTCPsock.h"

#include <sys/socket.h>

#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/select/QNTselectSet.h"
#include "app/logger/store/QNTlogger.h"

namespace {
// The user word of the standby listener in the select set.
constexpr uint32_t kStandbyWord = 1;
}  // namespace

MyTCPsock::MyTCPsock(QNTlogger& store, QNTprint* printer) : store_(store), printer_(printer) {}

MyTCPsock::~MyTCPsock() = default;

void MyTCPsock::printMessage(const char* text) {
  if (printer_ != nullptr) *printer_ << text << QNmNl;
}

int MyTCPsock::openListener(uint16_t port) {
  close();
  int result = open(false, false, false);
  if (result < 0) return result;
  (void)setReuseAddr(true);  // a refused option only delays the next listen
  const QNTsockAddr any = QNTsockAddr::anyIPv4(port);
  if (::bind(descriptor(), any.sys(), any.sysLength()) < 0 || ::listen(descriptor(), 1) < 0) {
    close();
    return QNNnetError::kListenFailed;
  }
  setBlocking(false);
  return 0;
}

int MyTCPsock::listen(uint16_t port) {
  const int result = openListener(port);
  if (result < 0) {
    if (printer_ != nullptr)
      *printer_ << "------ Cannot listen at port " << static_cast<int>(port)
                << " - logger already running?" << QNmNl;
    return result;
  }
  state_ = kListening;
  // Read back from the socket, so that after a start with port 0 dropClient() can listen again on
  // the port the system chose.
  port_ = getLocalAddr().port();
  return 0;
}

int MyTCPsock::connect(const QNTinetAddr& server) {
  const int result = connectTo(server, false);
  if (result < 0) return result;
  state_ = kConnecting;
  connectDeadlineUs_ = 0;
  receive_ = std::make_unique<char[]>(kReceiveBuffer);
  return 0;
}

void MyTCPsock::wakeSend() {
  // In kSending the next writable event fetches new lines anyway, and in the other states there is
  // no viewer to wake.
  if (state_ == kCaughtUp) state_ = kSending;
}

void MyTCPsock::addToSelect(QNTselectSet& set, int64_t nowUs) {
  switch (state_) {
    case kListening:
    // A caught-up viewer is watched for reading only: its socket would be writable nearly all the
    // time and keep the loop spinning.
    case kCaughtUp:
    case kConnected: set.add(descriptor(), this, QNTselectSet::kRead); break;
    case kSending:
      if (waitingSinceUs_ == 0) waitingSinceUs_ = nowUs;
      // The deadline hangs on the last progress, not on this call: waiting since 3,000,000 gives
      // 13,000,000, however often the loop comes round.
      set.addWithDeadline(descriptor(), this, QNTselectSet::kRead | QNTselectSet::kWrite, nowUs,
                          waitingSinceUs_ + kStallTimeoutUs);
      break;
    case kConnecting:
      // The deadline counts from the first wait, not anew at every key press.
      if (connectDeadlineUs_ == 0) connectDeadlineUs_ = nowUs + kConnectTimeoutUs;
      set.addWithDeadline(descriptor(), this, QNTselectSet::kWrite, nowUs, connectDeadlineUs_);
      break;
    default: break;
  }
  if ((state_ == kSending || state_ == kCaughtUp) && standby_.isOpen())
    set.add(standby_.descriptor(), this, QNTselectSet::kRead, kStandbyWord);
}

void MyTCPsock::onSelect(int event, uint32_t userWord, int64_t nowUs) {
  if (userWord == kStandbyWord) {
    onStandbyEvent(event);
  } else if (state_ >= kListening && state_ <= kCaughtUp) {
    onServerEvent(event, nowUs);
  } else {
    onClientEvent(event);
  }
}

void MyTCPsock::onServerEvent(int event, int64_t nowUs) {
  if (state_ == kListening) {
    if (event != kReadable) return;
    // The listening descriptor has to leave this object first, because accept() puts the viewer's
    // connection into it.
    standby_.takeOver(*this);
    if (standby_.accept(this) < 0) {
      standby_.close();
      close();
      state_ = kIdle;
      return;
    }
    if (getPeerAddr().isLocalHost()) standby_.close();
    startViewer();
    return;
  }
  if (event == kTimeout && state_ == kSending) {
    // Reset rather than close: lines stuck in front of a closed window would hold the end.
    (void)setLinger(false);
    dropClient();
  } else if (event == kReadable || event == kExceptional) {
    // Viewers have nothing to say on this wire, so a readable event is taken as the end of the
    // connection.
    dropClient();
  } else if (event == kWritable && state_ == kSending) {
    sendSome(nowUs);
  }
}

// Clears what was meant for an earlier viewer, whose leftover bytes would otherwise spoil the
// first line of the new one, and starts the store's sending afresh.
void MyTCPsock::startViewer() {
  setBlocking(false);
  out_.clear();
  outAt_ = 0;
  waitingSinceUs_ = 0;
  store_.startSend();
  state_ = kSending;
}

// A viewer of the unit itself replaces the one of another host; another one of another
// host is closed at once.
void MyTCPsock::onStandbyEvent(int event) {
  if (event != kReadable) return;
  QNTtcpSocket incoming;
  if (standby_.accept(&incoming) < 0) return;
  if (!incoming.getPeerAddr().isLocalHost()) return;
  // What is left of a line goes first, so that the notice arrives as a line of its own.
  std::string last = out_.substr(outAt_);
  last.append(kTakenOver);
  last.push_back('\0');
  (void)send(last.data(), static_cast<int>(last.size()), 0);
  takeOver(incoming);
  standby_.close();
  startViewer();
}

void MyTCPsock::sendSome(int64_t nowUs) {
  // Lines are gathered up to a batch, so that one event moves many short lines.
  if (outAt_ > 0 && out_.size() - outAt_ < kSendBatch) {
    out_.erase(0, outAt_);
    outAt_ = 0;
  }
  while (out_.size() - outAt_ < kSendBatch) {
    const QNTstr text = store_.nextSend();
    if (text.isNull()) break;
    out_.append(text.cstr(), static_cast<size_t>(text.length()));
    out_.push_back('\0');
  }
  // Buffer and store are both exhausted: the stall time stops, and write events are not asked for
  // again until wakeSend().
  if (outAt_ == out_.size()) {
    out_.clear();
    outAt_ = 0;
    waitingSinceUs_ = 0;
    state_ = kCaughtUp;
    return;
  }
  const int sent = send(out_.data() + outAt_, static_cast<int>(out_.size() - outAt_), 0);
  if (sent < 0) {
    dropClient();
    return;
  }
  // Progress restarts the stall time; a result of 0 lets it run on from the earlier moment.
  if (sent > 0) {
    outAt_ += static_cast<size_t>(sent);
    waitingSinceUs_ = nowUs;
  }
}

// Ends the viewer's connection and returns to listening. An open standby_ comes back as the
// listening socket without a gap; otherwise the port is opened anew by listen(), which sets
// kListening itself.
void MyTCPsock::dropClient() {
  close();
  out_.clear();
  outAt_ = 0;
  waitingSinceUs_ = 0;
  if (standby_.isOpen()) {
    takeOver(standby_);
    state_ = kListening;
    return;
  }
  // Still -1 when no listen() has succeeded, so there is no port to go back to.
  if (port_ < 0) {
    state_ = kIdle;
    return;
  }
  if (listen(static_cast<uint16_t>(port_)) < 0) state_ = kIdle;
}

// Only reports and moves the state; the negative kClosed is what ends the loop in
// runLoggerClient(). A receive result of 0 changes nothing.
void MyTCPsock::onClientEvent(int event) {
  if (state_ == kConnecting) {
    if (event == kTimeout) {
      printMessage("------ Outgoing connection request to server timed out.");
      state_ = kClosed;
    } else if (finishConnect(false) == 0) {
      printMessage("------ Connection to server established.");
      state_ = kConnected;
    } else {
      printMessage("------ Outgoing connect request to server failed.");
      state_ = kClosed;
    }
    return;
  }
  if (state_ != kConnected) return;
  const int n = receiveNow(receive_.get(), kReceiveBuffer);
  if (n > 0) {
    takeBytes(receive_.get(), n);
  } else if (n < 0) {
    printMessage("----- Connection to server closed.");
    state_ = kClosed;
  }
}

// Lines may be split anywhere between receives: "ab\0c" stores "ab" and keeps "c" in pending_, and
// a following "d\0" completes and stores "cd".
void MyTCPsock::takeBytes(const char* data, int n) {
  for (int i = 0; i < n;) {
    int end = i;
    while (end < n && data[end] != '\0') ++end;
    // A line beyond kMaxLine is no line of a collector: the rest up to its zero goes.
    if (!overlong_ && end > i) {
      // Checked before appending, so pending_ never grows past the limit: 65,000 bytes held and
      // 1,000 more make 66,000, above 65,536, and the whole line is given up.
      if (pending_.length() + (end - i) > kMaxLine) {
        overlong_ = true;
        pending_.clear();
      } else {
        pending_ += QNTstr(data + i, end - i);
      }
    }
    // Without a zero byte the line is unfinished; pending_ and overlong_ must both survive until
    // the next call.
    if (end == n) break;
    if (!overlong_ && !pending_.isEmpty()) store_.addLine(pending_, QNTlogger::Origin::tcp);
    pending_.clear();
    overlong_ = false;
    i = end + 1;
  }
}
