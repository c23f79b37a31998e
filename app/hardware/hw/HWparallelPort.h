// The parallel port's 8 inputs and 8 outputs on the main CPLD (base + 2 outputs, base + 3
// inputs): what each input does when it becomes active, what drives each output, and
// the last values. Not the poller: MyHWpoller samples the inputs every 50 ms.
//
// Without a main CPLD (I/O base 0) every port function is refused: no port access.
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/tessline/QNTrxStatsDiff.h"

class HWportSink;
class TLio;
class QNTudpcommMsg;

class HWparallelPort {
 public:
  enum : uint8_t {
    kInNone = 0,
    kInEndToEnd = 1,
    kInDisconnect = 2,
    kInPanicDial = 3,
    kInTransmit0 = 4,
    kInTransmit1 = 5
  };
  enum : uint8_t {
    kOutOff = 0,
    kOutOn = 1,
    kOutEndToEnd = 2,
    kOutConnected = 3,
    kOutReceiveLocked = 4,
    kOutFollowInput = 5,
    kOutDisrupted = 6,
    kOutLostPacket = 7,
    kOutBadQuality = 8,
  };
  explicit HWparallelPort(HWportSink& sink) : sink_(&sink) {}
  HWparallelPort(const HWparallelPort&) = delete;
  HWparallelPort& operator=(const HWparallelPort&) = delete;

  void open();
  void close();
  bool available() const { return base_ != 0; }
  uint8_t version() const { return cpld_.version; }
  uint8_t type() const { return cpld_.type; }
  CHmainCPLD& cpld() { return cpld_; }
  // The routing client the output register is mirrored to (null: none).
  void setMirror(TLio* mirror) { mirror_ = mirror; }

  bool readInputs();
  void sendGpiBits();
  bool computeOutputs();
  void inputStep();
  void setInputFunctions(const uint8_t codes[8]);
  void setOutputFunctions(const uint8_t codes[8]);
  void setBadThreshold(int32_t value);
  void setRemoteBits(uint32_t bits);
  void setCallState(uint32_t state, uint32_t cause);
  void setReceiveLocked(bool flag);
  void setConnected();
  void setDisconnected();
  void onQuality(QNTudpcommMsg& msg, int64_t now);
  void setOverride(uint32_t value);
  void setOverrideEnable(int nibble, bool on);
  void setOverrideNibble(int port, uint8_t pins);
  void sendStatus();
  void sendGpiToCodec(uint32_t value);
  int loopbackTest();
  // computeOutputs, and message 116 when the register changed.
  void thenOutputs();

  uint32_t inputByte() const { return input_; }
  int32_t overrideValue() const { return override_; }
  int32_t badThreshold() const { return threshold_; }
  uint8_t connected() const { return connected_; }
  uint8_t receiveLocked() const { return receiveLocked_; }
  uint8_t disrupted() const { return disrupted_; }
  uint8_t lostPacket() const { return lostPacket_; }
  int32_t lossPercent() const { return lossPercent_; }
  uint8_t outputRegister();

  static std::string binary8(uint32_t value);

 private:
  uint8_t readReg(int offset);
  void writeReg(int offset, uint8_t value);

  CHmainCPLD cpld_;
  // The CPLD's I/O base when a known main CPLD answered, else 0.
  uint16_t base_ = 0;
  HWportSink* sink_;
  TLio* mirror_ = nullptr;
  uint32_t input_ = 0;
  uint8_t inCodes_[8] = {};
  uint8_t outCodes_[8] = {};
  uint32_t lastGpi_ = 0;
  int32_t override_ = -1;
  uint8_t lowOn_ = 0, highOn_ = 0, lowValue_ = 0, highValue_ = 0;
  uint32_t remote_ = 0;
  uint8_t connected_ = 0, receiveLocked_ = 0, disrupted_ = 0, lostPacket_ = 0;
  int32_t lossPercent_ = 0;
  int32_t threshold_ = 0;
  QNTrxStatsDiff stats_;
};
