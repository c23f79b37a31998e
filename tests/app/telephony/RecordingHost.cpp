/*
 * Turns the handler's traffic with its host into records a test can inspect. Outgoing datagrams
 * and notifications are copied into vectors in call order, and a SentDatagram is decoded afresh on
 * each query. In the other direction, Datagram builds the bytes and receive() feeds them to the
 * handler. Log lines arrive separately, through the tap set for the object's lifetime.
 */
#include "RecordingHost.h"

#include <arpa/inet.h>
#include <cstring>

#include "app/common/tracelog/TelephonyLoggerClient.h"

namespace qntest {

ManualClock::ManualClock() { TelephonyClock::setSource(this); }
ManualClock::~ManualClock() { TelephonyClock::setSource(nullptr); }

CIpRvcpMessage SentDatagram::message() const {
  CIpRvcpMessage m;
  // The result of load is dropped here, so ask loaded() first when the datagram may be malformed.
  m.load(bytes.data(), bytes.size());
  return m;
}

bool SentDatagram::loaded() const {
  CIpRvcpMessage m;
  return m.load(bytes.data(), bytes.size());
}

uint16_t SentDatagram::type() const { return message().type(); }
uint32_t SentDatagram::ssrc() const { return message().ssrc(); }
bool SentDatagram::has(uint16_t tag) const { return message().hasField(tag); }

std::string SentDatagram::field(uint16_t tag) const {
  // A fresh decode per call matters with duplicate tags: the message's search moves a cursor, so a
  // shared one would make the answer depend on earlier lookups.
  CIpRvcpMessage m = message();
  uint8_t buffer[1500];
  uint32_t length = 0;
  // A missing field and an empty one both give ""; has() tells them apart.
  if (!m.getField(tag, buffer, &length, sizeof buffer)) return "";
  return std::string(reinterpret_cast<const char*>(buffer), length);
}

std::string SentDatagram::text(uint16_t tag) const {
  const std::string f = field(tag);
  // Without a NUL, find gives npos and substr keeps the whole field.
  return f.substr(0, f.find('\0'));
}

uint32_t SentDatagram::u32(uint16_t tag) const {
  CIpRvcpMessage m = message();
  uint32_t v = 0;
  // A missing or short field leaves v at 0, the same as a real zero.
  m.getUlong(tag, &v);
  return v;
}

uint16_t SentDatagram::u16(uint16_t tag) const {
  CIpRvcpMessage m = message();
  uint16_t v = 0;
  m.getU16(tag, &v);
  return v;
}

namespace {

void recordLine(void* context, const char* text, int length) {
  static_cast<RecordingHost*>(context)->lines.emplace_back(text, static_cast<size_t>(length));
}

}  // namespace

RecordingHost::RecordingHost() : CIpTelephonyStateHdlr(processLogLink(), false) {
  // Set after the base class is constructed, so lines logged during that construction are not in
  // lines.
  processLogLink().setTap(recordLine, this);
}

// The tap goes before the members do; otherwise a line logged by the base destructor would be
// appended to a destroyed vector.
RecordingHost::~RecordingHost() { processLogLink().setTap(nullptr, nullptr); }

int RecordingHost::notifyHost(const HostNotification& n) {
  SentNotification s;
  s.number = n.number;
  if (n.data != nullptr && n.length > 0) {
    const auto* d = static_cast<const uint8_t*>(n.data);
    s.data.assign(d, d + n.length);
  }
  s.ip = n.ip;
  s.port = n.port;
  notifications.push_back(std::move(s));
  return 0;
}

int RecordingHost::sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                                    uint16_t localPort) {
  SentDatagram d;
  d.fromPort = true;
  if (data != nullptr && length > 0) d.bytes.assign(data, data + length);
  d.ip = ip;
  d.port = port;
  d.localPort = localPort;
  datagrams.push_back(std::move(d));
  return 0;
}

int RecordingHost::sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) {
  SentDatagram d;
  if (data != nullptr && length > 0) d.bytes.assign(data, data + length);
  d.ip = ip;
  d.port = port;
  datagrams.push_back(std::move(d));
  return 0;
}

int RecordingHost::receive(const std::vector<uint8_t>& datagram, uint32_t ip, uint16_t port,
                           uint16_t localPort) {
  const uint8_t* data = datagram.empty() ? nullptr : datagram.data();
  const int length = static_cast<int>(datagram.size());
  const int r = onPeerMessage(data, length, ip, port, localPort);
  // Only kNotHandled moves on to the server path; any other result is final.
  if (r != kNotHandled) return r;
  return onServerMessage(data, length, ip, port);
}

bool RecordingHost::logged(const std::string& text) const { return countLogged(text) > 0; }

int RecordingHost::countLogged(const std::string& text) const {
  int n = 0;
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

std::string RecordingHost::logText() const {
  std::string all;
  for (const std::string& line : lines) all += line;
  return all;
}

std::vector<SentNotification> RecordingHost::notificationsOf(int32_t number) const {
  std::vector<SentNotification> out;
  for (const SentNotification& n : notifications)
    if (n.number == number) out.push_back(n);
  return out;
}

void RecordingHost::clearRecords() {
  datagrams.clear();
  notifications.clear();
  lines.clear();
}

Datagram::Datagram(uint16_t type, uint32_t ssrc, bool scrambled) {
  message_.init(type, ssrc, scrambled);
}

Datagram& Datagram::text(uint16_t tag, const std::string& value, bool withNul) {
  message_.setTag(tag);
  // The extra byte is c_str()'s terminator, so "abc" goes in as 4 bytes.
  message_.addField(value.c_str(), static_cast<uint16_t>(value.size() + (withNul ? 1 : 0)));
  return *this;
}

Datagram& Datagram::bytes(uint16_t tag, const std::string& value) {
  message_.setTag(tag);
  message_.addField(value.data(), static_cast<uint16_t>(value.size()));
  return *this;
}

Datagram& Datagram::u32(uint16_t tag, uint32_t value) {
  message_.setTag(tag);
  message_.addUlong(value);
  return *this;
}

Datagram& Datagram::u16(uint16_t tag, uint16_t value) {
  message_.setTag(tag);
  message_.addU16(value);
  return *this;
}

std::vector<uint8_t> Datagram::build() {
  // Scrambling covers the body as it stands, so add the fields before calling build().
  message_.scramble();
  return std::vector<uint8_t>(message_.data(), message_.data() + message_.length());
}

uint32_t hostIp(const char* dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  return ntohl(a.s_addr);
}

}  // namespace qntest
