// The hardware process's core link (client type 1, "Hardware"): receives the hub's
// messages, turns the system variables it handles into settings of the parallel port,
// the input stage and the routing client, and sends the port's messages. Not the
// port's logic: HWparallelPort keeps the GPIO state.
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/select/QNTselRcv.h"
#include "app/common/HubClient.h"
#include "app/common/PresenceLatch.h"
#include "hardware/hw/HWportSink.h"

class HWparallelPort;
class IPClogger;
class MyBeeper;
class MyHWpoller;
class QNTalsaCodecMixer;
class TLio;

class MyHWclient : public HubClient, public QNTselRcv, public HWportSink {
 public:
  static constexpr uint32_t kPresenceAwaited = 0x88;  // UI and HTML

  MyHWclient(MyBeeper* beeper, IPClogger* logger);

  bool onReceive(int64_t now) override;
  // One message from the hub, cursor at its code.
  void handle(QNTudpcommMsg& msg, int64_t now);
  void parseHardwareVariables(QNTudpcommMsg& msg);
  void applyInputStage();
  void setMixer(QNTalsaCodecMixer* mixer) { mixer_ = mixer; }

  void sendWords(uint32_t code, std::initializer_list<uint32_t> items, int destination) override;
  void sendNotice(const std::string& text) override;
  void sendVariable(uint32_t id, char type, uint32_t number, const std::string& text) override;
  void logLine(int level, const std::string& text) override;

  void setPort(HWparallelPort* port) { port_ = port; }
  void setPoller(MyHWpoller* poller) { poller_ = poller; }
  void setTl(TLio* tl) { tl_ = tl; }
  uint32_t soundsMask() const { return soundsMask_; }
  // The main CPLD's type byte at 0xD000 read 2 when the client was made: the board
  // switches the microphone stage and the phantom power itself.
  bool cpldType2() const { return cpldType2_; }

  int32_t inputMode[2] = {0, 0};
  int32_t micGain[2] = {0, 0};
  int32_t lineGain[2] = {0, 0};

 private:
  void tesslineStartAndApply();

  MyBeeper* beeper_;
  MyHWpoller* poller_ = nullptr;
  HWparallelPort* port_ = nullptr;
  TLio* tl_ = nullptr;
  QNTalsaCodecMixer* mixer_ = nullptr;
  PresenceLatch presence_{kPresenceAwaited, 0};
  IPClogger* logger_;
  uint32_t soundsMask_ = 0;
  bool cpldType2_ = false;
  // The melody of the last message 62.
  std::string melody_;
};
