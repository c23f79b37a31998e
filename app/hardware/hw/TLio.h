// The hardware process's link to the local audio-routing daemon (port 93): carries the
// unit's routing settings (transmit stream as source 1, receive stream as destination
// 1, the audio interface's address, the sources of GPO ports 1 and 2) to the daemon,
// turns the daemon's indications into system-variable updates and GPIO inputs, and
// mirrors the parallel-port outputs to the daemon's GPI ports 1 and 2. Not a
// reconnecting client: one start attempt per process life; a lost connection leaves
// the link idle (logged once) until the process restarts.
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/tessline/QNTtlDriverTCP.h"
#include "hardware/hw/TLlogBudget.h"

class HWparallelPort;
class HWportSink;
struct QNTtlReply;

class TLio : public QNTselRcv {
 public:
  enum : uint32_t {
    kChangedDevName = 0x01,
    kChangedSrcName = 0x02,
    kChangedDstName = 0x04,
    kChangedXmt = 0x08,
    kChangedRcv = 0x10,
    kChangedNic = 0x20,
    kChangedBackfeed = 0x40,
    kChangedGpioSrc = 0x80,
  };
  static constexpr int kRtpPacketTime = 240;
  static constexpr int kLineMax = 200;
  enum : uint32_t {
    kVarXmt = 46,
    kVarRcv = 47,
    kVarAutoBackfeed = 48,
    kVarGpioSrc1 = 77,
    kVarGpioSrc2 = 78,
    kVarSrcName = 80,
    kVarDstName = 81,
  };

  TLio(HWparallelPort* port, HWportSink& sink);

  // The one start attempt: connects and sends the start batch. 0, or the connect error.
  int connect();
  bool started() const { return started_; }
  bool connected() const { return driver_.connected(); }
  int socket() const { return driver_.socket(); }
  void setGpioSource(int index, const std::string& text);
  void applyConfig();
  bool onReceive(int64_t now) override;
  int mirrorOutputs(uint8_t outputs);

  QNTtlDriverTCP& driver() { return driver_; }
  // The names as they go to the daemon.
  std::string sourceNameToSend() const;
  std::string destinationNameToSend() const;

  uint32_t changes = 0;
  std::string devName = "Orvane";
  std::string srcName, dstName;
  int32_t xmt = 0, rcv = 0;
  uint32_t nicAddress = 0;
  bool autoBackfeed = false;
  std::string gpioSrc1, gpioSrc2;

 private:
  void handleLine(int64_t now, const char* line);
  void onSource(const QNTtlReply& reply);
  void onDestination(const QNTtlReply& reply);
  void onGpoConfig(const QNTtlReply& reply);
  // The stream of an indicated address; false (logged) when it is no stream address.
  bool streamOf(const char* what, uint32_t address, int32_t& stream);
  // After a send: a connection the driver closed on a failed send is given up.
  void checkLink();
  void linkLost(int error);
  void log(int level, const std::string& text);
  void sendVariable(uint32_t id, char type, uint32_t number, const std::string& text = "");

  QNTtlDriverTCP driver_;
  HWparallelPort* port_;
  HWportSink* sink_;
  // Unreadable and overlong lines: a hostile daemon must not fill the log.
  TLlogBudget badLines_;
  bool started_ = false;
  // Connected once and not yet given up.
  bool linked_ = false;
};
