// Test helpers of the call engine's unit tests: a handler whose host operations record
// every datagram and notification instead of sending them, with the engine's log lines
// captured from the process's log link; a seconds counter and wall clock driven by
// hand; and a builder of received datagrams. One RecordingHost at a time (the log link
// it taps is the process's one).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"

namespace qntest {

// The engine's clocks, driven by the test; installed for its lifetime (the seconds
// counter starts at 0).
class ManualClock : public TelephonyClock::Source {
 public:
  ManualClock();
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  int64_t ticks() override { return seconds_ * kTicksPerSecond; }
  int64_t ticksPerSecond() override { return kTicksPerSecond; }
  uint64_t wallMs() override { return wallMs_; }

  void advance(int64_t seconds) {
    seconds_ += seconds;
    wallMs_ += static_cast<uint64_t>(seconds) * 1000u;
  }
  void setWallMs(uint64_t ms) { wallMs_ = ms; }

 private:
  static constexpr int64_t kTicksPerSecond = 100;
  int64_t seconds_ = 1000;
  uint64_t wallMs_ = 1766300000000ull;
};

// One datagram the engine handed to the host, with its decoded form.
struct SentDatagram {
  bool fromPort = false;  // sendDatagramFrom (else sendDatagram)
  std::vector<uint8_t> bytes;
  uint32_t ip = 0;
  uint16_t port = 0;
  uint16_t localPort = 0;

  // The datagram loaded (body unscrambled); loaded() false when it does not load.
  CIpRvcpMessage message() const;
  bool loaded() const;
  uint16_t type() const;
  uint32_t ssrc() const;
  bool scrambled() const { return bytes.size() > 12 && (bytes[12] & 0x80) != 0; }
  bool has(uint16_t tag) const;
  // A field's bytes ("" when missing), a text field up to its first NUL, a u32 / u16.
  std::string field(uint16_t tag) const;
  std::string text(uint16_t tag) const;
  uint32_t u32(uint16_t tag) const;
  uint16_t u16(uint16_t tag) const;
};

struct SentNotification {
  int32_t number = 0;
  std::vector<uint8_t> data;
  uint32_t ip = 0;
  uint32_t port = 0;
  std::string dataText() const { return std::string(data.begin(), data.end()); }
};

class RecordingHost : public CIpTelephonyStateHdlr {
 public:
  // A handler on the process's log link that does not try to connect it; init() is
  // left to the test.
  RecordingHost();
  ~RecordingHost() override;

  int notifyHost(const HostNotification& notification) override;
  int sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                       uint16_t localPort) override;
  int sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) override;

  // Feeds a received datagram through the peer path and, when declined, the server
  // path, as the frame does with core message 70.
  int receive(const std::vector<uint8_t>& datagram, uint32_t ip, uint16_t port, uint16_t localPort);

  // A captured line holds text (whole lines end in "\n").
  bool logged(const std::string& text) const;
  // How many captured lines hold text.
  int countLogged(const std::string& text) const;
  // The captured lines joined, for failure messages.
  std::string logText() const;
  // The notifications with this number.
  std::vector<SentNotification> notificationsOf(int32_t number) const;
  void clearRecords();

  std::vector<SentDatagram> datagrams;
  std::vector<SentNotification> notifications;
  std::vector<std::string> lines;
};

// A received datagram, built field by field: Datagram(type, ssrc).text(tag, "x")...
class Datagram {
 public:
  Datagram(uint16_t type, uint32_t ssrc, bool scrambled = true);
  // A text field with its NUL (withNul false: without).
  Datagram& text(uint16_t tag, const std::string& value, bool withNul = true);
  Datagram& bytes(uint16_t tag, const std::string& value);
  Datagram& u32(uint16_t tag, uint32_t value);
  Datagram& u16(uint16_t tag, uint16_t value);
  std::vector<uint8_t> build();

 private:
  CIpRvcpMessage message_;
};

// A dotted address in host order (127.0.0.1 → 0x7F000001).
uint32_t hostIp(const char* dotted);

}  // namespace qntest
