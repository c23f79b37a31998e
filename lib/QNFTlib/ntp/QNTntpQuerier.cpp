/*
 * Asks a list of time servers one after another and keeps the outcome of the first usable answer.
 * query() claims the engine under lock(), then works on a local result without holding it:
 * nameAt() fetches each name, askServer() sends the request and waits, and checkReply() and
 * decodeReply() judge and evaluate what arrives. The finished result is stored under the lock,
 * where takeResult() can collect it from another thread. stop() cuts in through stopped_ and the
 * eventfd, and both stay set until allowQueries() resets them.
 */
#include "QNFTlib/ntp/QNTntpQuerier.h"

#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/net/QNTresolveHost.h"
#include "QNFTlib/net/QNTudpSocket.h"
#include "QNFTlib/ntp/QNTntpErrors.h"
#include "QNFTlib/ntp/QNTntpServers.h"

namespace {

constexpr uint8_t kClientRequest = 0x23;  // leap indicator 0, version 4, mode 3 (client)
constexpr int kModeServer = 4;
constexpr int kUnsynchronised = 3;
constexpr uint64_t kUsPerSecond = 1'000'000;
// 2^32 seconds, about 136 years, after which the seconds field of a timestamp starts again at 0.
constexpr uint64_t kEraUs = (uint64_t{1} << 32) * kUsPerSecond;
// Room for one byte more than a packet, so that a longer datagram shows its excess.
constexpr int kReceiveRoom = 64;

uint64_t readBe64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

void writeBe64(uint8_t* p, uint64_t v) {
  for (int i = 7; i >= 0; --i) {
    p[i] = static_cast<uint8_t>(v);
    v >>= 8;
  }
}

// Setting the system time does not move this clock, so the reply deadline in askServer() holds
// across such a change.
int64_t steadyUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A signed NTP 32.32 difference in microseconds.
int64_t signedNtpToUs(int64_t ntp) {
  if (ntp >= 0) return static_cast<int64_t>(QNTntpQuerier::ntpToUs(static_cast<uint64_t>(ntp)));
  // The sign is removed in unsigned arithmetic, since negating the smallest int64_t would
  // overflow. Example: -2^31, half a second, gives -500000.
  return -static_cast<int64_t>(
      QNTntpQuerier::ntpToUs(static_cast<uint64_t>(0) - static_cast<uint64_t>(ntp)));
}

// Outcomes of asking one server.
enum Asked { kAnswered, kNotResolved, kNoValidReply };

}  // namespace

QNTntpQuerier::QNTntpQuerier() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

QNTntpQuerier::~QNTntpQuerier() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

void QNTntpQuerier::lock(bool) {}

bool QNTntpQuerier::now(uint64_t& time) {
  time = static_cast<uint64_t>(QNFtickUs());
  return true;
}

void QNTntpQuerier::exchangeHook(bool) {}

uint64_t QNTntpQuerier::nowUs() {
  uint64_t t = 0;
  return now(t) ? t : ntpToUs(t);
}

uint64_t QNTntpQuerier::ntpToUs(uint64_t ntp) {
  const uint64_t fraction = ntp & 0xFFFFFFFFu;
  // Adding 2^31 before the shift rounds to nearest. The product fits 64 bits, as the fraction is
  // below 2^32 and a million is below 2^20. Example: a fraction of 0x80000000 gives 500000.
  return (ntp >> 32) * kUsPerSecond + ((fraction * kUsPerSecond + (uint64_t{1} << 31)) >> 32);
}

uint64_t QNTntpQuerier::usToNtp(uint64_t us) {
  const uint64_t seconds = (us / kUsPerSecond) & 0xFFFFFFFFu;
  const uint64_t rest = us % kUsPerSecond;
  // Rounding cannot carry into the seconds: the largest rest, 999999, gives 4294963001, still
  // below 2^32.
  return seconds << 32 | (((rest << 32) + kUsPerSecond / 2) / kUsPerSecond);
}

uint64_t QNTntpQuerier::timestampToUs(uint64_t ntp) {
  const bool firstEra = (ntp >> 63) != 0;
  return ntpToUs(ntp) + (firstEra ? 0 : kEraUs);
}

void QNTntpQuerier::buildRequest(uint8_t* packet, uint64_t t1) {
  for (int i = 0; i < kPacketSize; ++i) packet[i] = 0;
  packet[0] = kClientRequest;
  // Byte 40 starts the transmit timestamp. A server copies it to byte 24 of its reply, where
  // checkReply() looks for it.
  writeBe64(packet + 40, t1);
}

QNTntpQuerier::Reply QNTntpQuerier::checkReply(const uint8_t* data, int length,
                                               uint32_t senderAddress, uint16_t senderPort,
                                               uint32_t queriedAddress, uint64_t sent) {
  // The tests for foreign come first because askServer() goes on waiting after a foreign datagram
  // but gives the server up after an unusable one.
  if (data == nullptr || length != kPacketSize) return Reply::foreign;
  if (senderAddress != queriedAddress || senderPort != kServerPort) return Reply::foreign;
  if (readBe64(data + 24) != sent) return Reply::foreign;
  const int leap = data[0] >> 6;
  const int mode = data[0] & 7;
  const int stratum = data[1];
  if (leap == kUnsynchronised || mode != kModeServer || stratum < 1 || stratum > 15)
    return Reply::unusable;
  if (readBe64(data + 40) == 0) return Reply::unusable;
  return Reply::accepted;
}

void QNTntpQuerier::decodeReply(const uint8_t* data, uint64_t t1, uint64_t t2, NtpResult& result) {
  const uint64_t received = readBe64(data + 32);
  const uint64_t transmitted = readBe64(data + 40);
  result.sendTime = t1;
  result.roundTrip = t2 - t1;
  // Subtracted unsigned and then read as signed, so it stays right when the seconds wrap between
  // the two stamps, and is negative when the transmit stamp is the earlier one.
  result.serverHold = static_cast<int64_t>(transmitted - received);
  // The middle of the server's hold stands for the middle of the round trip.
  result.serverTime = static_cast<uint64_t>(static_cast<int64_t>(timestampToUs(received)) +
                                            signedNtpToUs(result.serverHold) / 2);
  // With t1 = 1000000 and a round trip of 40000 this is 1020000; a hold of 10 ms puts serverTime
  // 5000 past the receive stamp. The two belong to the same moment only as far as both directions
  // took equally long.
  result.localTime = t1 + result.roundTrip / 2;
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = data[12 + i];
    result.referenceId[i] = c >= 0x20 && c <= 0x7F ? static_cast<char>(c) : '\0';
  }
  result.referenceId[4] = '\0';
}

bool QNTntpQuerier::waitReadable(int fd, int64_t timeoutUs) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  const int n = wakeFd_ >= 0 ? 2 : 1;
  // Rounded up: rounded down, a rest of 1 to 999 microseconds would poll with time-out 0 and end
  // the wait early.
  const int ms = static_cast<int>((timeoutUs + 999) / 1000);
  const int ready = poll(fds, n, ms);
  // Tested before the poll result, so a stop wins over a reply that came at the same time. Without
  // an eventfd a stop is noticed only once poll returns.
  if (stopped_) return false;
  return ready > 0 && (fds[0].revents & POLLIN) != 0;
}

int QNTntpQuerier::askServer(const std::string& name, NtpResult& result) {
  result.attemptStart = nowUs();
  uint32_t address = 0;
  if (QNThostToIPv4(name.c_str(), &address) != 0) return kNotResolved;
  QNTudpSocket socket;
  if (socket.setDestinationAddr(address, kServerPort) != 0) return kNoValidReply;
  uint8_t packet[kPacketSize];
  // Each way out from here on calls exchangeHook(false) exactly once, so a derived class can rely
  // on the pair.
  exchangeHook(true);
  const uint64_t t1 = nowUs();
  buildRequest(packet, t1);
  result.sendTime = t1;
  if (socket.sendDatagram(packet, kPacketSize) != kPacketSize) {
    exchangeHook(false);
    return kNoValidReply;
  }
  // One deadline covers the whole wait; foreign datagrams do not extend it.
  const int64_t deadline = steadyUs() + replyTimeoutUs_;
  uint8_t reply[kReceiveRoom];
  for (;;) {
    const int64_t left = deadline - steadyUs();
    if (left <= 0 || !waitReadable(socket.descriptor(), left)) break;
    const int n = socket.receiveDatagram(reply, kReceiveRoom, -1);
    if (n < 0) continue;
    const QNTsockAddr& from = socket.lastSender();
    const Reply verdict = checkReply(reply, n, from.ipv4(), from.port(), address, t1);
    if (verdict == Reply::foreign) continue;
    // Taken before the hook and the decoding, so that their time does not count in the round trip.
    const uint64_t t2 = nowUs();
    result.roundTrip = t2 - t1;
    exchangeHook(false);
    if (verdict == Reply::unusable) return kNoValidReply;
    decodeReply(reply, t1, t2, result);
    return kAnswered;
  }
  result.roundTrip = nowUs() - t1;
  exchangeHook(false);
  return kNoValidReply;
}

// Copies the name under the lock, as the list may change during a query. Since query() goes by
// index, it sees such changes: a cleared list ends it at its next step.
bool QNTntpQuerier::nameAt(size_t index, std::string& name) {
  lock(true);
  const bool there = index < servers_.size();
  if (there) name = servers_[index];
  lock(false);
  return there;
}

int QNTntpQuerier::query() {
  lock(true);
  // Tested and set within one locked stretch, so of two overlapping calls the second gets kBusy
  // and leaves result_ alone.
  if (running_) {
    lock(false);
    return QNNntpError::kBusy;
  }
  result_ = NtpResult{};
  if (stopped_ || servers_.empty()) {
    result_.code = stopped_ ? QNNntpError::kStopped : QNNntpError::kNoServer;
    // A refused query is also marked ready, so takeResult() delivers its code like that of a
    // finished one.
    ready_ = true;
    const int code = result_.code;
    lock(false);
    return code;
  }
  running_ = true;
  lock(false);

  NtpResult r;
  bool resolved = false;
  int code = QNNntpError::kUnresolved;
  std::string name;
  for (size_t i = 0; nameAt(i, name); ++i) {
    if (stopped_) break;
    const int asked = askServer(name, r);
    if (asked == kAnswered) {
      code = QNNntpError::kOk;
      break;
    }
    // One resolved name is enough: if the first and third names fail to resolve and the second
    // server stays silent, the code is kNoReply.
    if (asked == kNoValidReply) resolved = true;
  }
  if (code != QNNntpError::kOk)
    code = stopped_   ? QNNntpError::kStopped
           : resolved ? QNNntpError::kNoReply
                      : QNNntpError::kUnresolved;
  r.code = code;
  lock(true);
  result_ = r;
  running_ = false;
  ready_ = true;
  lock(false);
  return code;
}

int QNTntpQuerier::takeResult(NtpResult& out) {
  lock(true);
  out = result_;
  int state = 0;
  if (running_) {
    state = 1;
  } else if (ready_) {
    ready_ = false;
    state = 2;
  }
  lock(false);
  return state;
}

void QNTntpQuerier::setServer(const std::string& name) {
  lock(true);
  servers_.assign(1, name);
  lock(false);
}

void QNTntpQuerier::clearServers() {
  lock(true);
  servers_.clear();
  lock(false);
}

void QNTntpQuerier::addServer(const std::string& name) {
  lock(true);
  servers_.push_back(name);
  lock(false);
}

void QNTntpQuerier::setFallbackServers() {
  lock(true);
  servers_.assign(std::begin(QNNntpServers::kFallbacks), std::end(QNNntpServers::kFallbacks));
  lock(false);
}

std::vector<std::string> QNTntpQuerier::servers() {
  lock(true);
  std::vector<std::string> copy = servers_;
  lock(false);
  return copy;
}

void QNTntpQuerier::stop() {
  // Set before the eventfd is signalled, so that a waitReadable() woken by it finds the flag true.
  stopped_ = true;
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    ssize_t n = write(wakeFd_, &one, sizeof one);
    (void)n;
  }
}

void QNTntpQuerier::allowQueries() {
  stopped_ = false;
  if (wakeFd_ >= 0) {
    // Reading resets the eventfd's counter; otherwise the next wait would wake at once. The
    // descriptor is non-blocking, so this returns even when there was no stop().
    uint64_t count = 0;
    ssize_t n = read(wakeFd_, &count, sizeof count);
    (void)n;
  }
}
