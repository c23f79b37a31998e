/*
 * Takes hub messages one at a time and turns them into calls on the parallel port, the beeper, the
 * mixer and the routing link. onReceive hands a message to handle, which switches on its code. A
 * variable update goes on to parseHardwareVariables, which applies the items in turn, and then to
 * tesslineStartAndApply, which starts the link and sends what changed. Port, mixer and link are
 * set after construction and may be null, so they are checked before use. In the other direction a
 * failed send is ignored.
 */
#include "hardware/hw/MyHWclient.h"

#include <cstring>
#include <vector>

#include "QNFTlib/alsa/QNTalsaCodecMixer.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/sysvar/lean/QNTsvarLean.h"
#include "app/common/IPClogger.h"
#include "app/common/IfcStatus.h"
#include "app/common/MessageCodes.h"
#include "app/common/QNFreadIoPort2.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "hardware/hw/HWparallelPort.h"
#include "hardware/hw/MyBeeper.h"
#include "hardware/hw/TLio.h"

namespace lean {
QN_SVAR_LEAN_FAMILY(QNTastr)
}

namespace {
namespace V = QNNsysvar;
constexpr uint16_t kCpldIdPort = 0xD000;
constexpr int kItemHeader = 9;
constexpr int kPpBlock = 8;

// A block item whose bytes are all inside the message.
bool wholeBlock(const lean::QNTsvarItem& item, const QNTudpcommMsg& msg) {
  // The length comes from the message, so it is bounded by the message's own length before it
  // sizes the buffer. The extra byte keeps the buffer non-empty for a block of length 0.
  if (item.blockLength < 0 || item.blockLength > msg.length()) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(item.blockLength) + 1);
  return item.getBlock(item.blockLength, bytes.data()) == 1;
}
}  // namespace

MyHWclient::MyHWclient(MyBeeper* beeper, IPClogger* logger)
    : HubClient(QNNclientType::kHardware), beeper_(beeper), logger_(logger) {
  QNTioPort2 id;
  // A failed port read counts as not type 2, so applyInputStage then switches boost and phantom
  // power through the mixer.
  cpldType2_ = QNFreadIoPort2(id, kCpldIdPort) == 0 && id.first == 2;
}

void MyHWclient::logLine(int level, const std::string& text) {
  if (logger_ != nullptr) logger_->logLine(level, text);
}

void MyHWclient::sendWords(uint32_t code, std::initializer_list<uint32_t> items, int destination) {
  TxMsg& msg = newMsg();
  msg.putU32(code);
  for (uint32_t item : items) msg.putU32(item);
  // A datagram lost on the way is not sent again: the next change or poll sends anew.
  (void)msg.send(destination);
}

void MyHWclient::sendVariable(uint32_t id, char type, uint32_t number, const std::string& text) {
  TxMsg& msg = newMsg();
  msg.putU32(ipd_core_sysvarUpdate);
  msg.putU32(id);
  // The type letter travels as a whole u32 holding its character code, for example 108 for 'l'.
  msg.putU32(static_cast<uint32_t>(type));
  if (type == 's') {
    msg.putString(text.c_str());
  } else {
    msg.putU32(number);
  }
  (void)msg.send(0);  // as sendWords
}

void MyHWclient::sendNotice(const std::string& text) {
  // The notice is the hub's to keep; a lost one is not sent again.
  (void)HubClient::sendNotice(text.c_str());
}

bool MyHWclient::onReceive(int64_t now) {
  if (QNTudpcommMsg* msg = receive()) handle(*msg, now);
  return true;
}

void MyHWclient::handle(QNTudpcommMsg& msg, int64_t now) {
  uint32_t code = 0;
  // This range check relies on the numeric order of the codes: a new code outside these bounds
  // needs them widened as well as a case below.
  if (!msg.getU32(code) || code < ipd_core_clientPresence || code > ipd_hw_gpiBits) return;
  uint32_t a = 0;
  switch (code) {
    case ipd_core_clientPresence:
      if (msg.getU32(a) && PresenceLatch::update(presence_, a)) {
        logLine(1, "Inform UI about PP status...");
        if (port_) port_->sendStatus();
      }
      break;
    case ipd_core_sysvarUpdate:
      parseHardwareVariables(msg);
      // Runs after the whole message is parsed, so several changed variables go to the daemon in
      // one batch.
      tesslineStartAndApply();
      break;
    case ipd_codec_pushStarted:
      if (port_) port_->setConnected();
      break;
    case ipd_codec_pushFailed:
    case ipd_tel_pushStop:
    case ipd_tel_pushReject:
      if (port_) port_->setDisconnected();
      break;
    case ipd_codec_decoderLock:
      if (msg.getU32(a) && port_) port_->setReceiveLocked(a != 0);
      break;
    case ipd_codec_qualityData:
      if (port_) port_->onQuality(msg, now);
      break;
    case ipd_net_ifcStatus: {
      IfcStatus record;
      if (!IfcStatus::read(record, msg) || tl_ == nullptr) break;
      // The changed bit stays set while the link is not connected, so an address that arrives
      // before the start is sent later.
      if (record.address != tl_->nicAddress) {
        tl_->nicAddress = record.address;
        tl_->changes |= TLio::kChangedNic;
      }
      tl_->applyConfig();
      break;
    }
    case ipd_core_call: {
      uint32_t kind = 0, cause = 0;
      // The kind is read only to move the cursor on to the cause.
      if (msg.getU32(a) && msg.getU32(kind) && msg.getU32(cause) && port_)
        port_->setCallState(a, cause);
      break;
    }
    case ipd_hw_ppCheck: {
      // Without a port the reply still goes out, with count 0. Its destination is the negated
      // source: source 5 is answered at -5.
      const int count = port_ ? port_->loopbackTest() : 0;
      const QNTudpcommHeader header = headerOf(msg);
      TxMsg& reply = newMsg();
      reply.putU32(static_cast<uint32_t>(count));
      (void)reply.send(-static_cast<int>(header.source));  // the asker asks again
      break;
    }
    case ipd_hw_playMelody: {
      // Melodies need a mask bit above bit 0: masks 0 and 1 drop the message, 2 and higher play
      // it.
      if (soundsMask_ < 2) break;
      const char* text = msg.getStringPtr();
      melody_ = text ? text : "";
      logLine(1, "Playing " + melody_);
      if (beeper_) beeper_->play(melody_.c_str(), now);
      break;
    }
    case ipd_hw_ppInput:
      if (msg.getU32(a) && port_) port_->setOverride(a);
      break;
    case ipd_hw_gpiBits:
      if (msg.getU32(a) && port_) port_->setRemoteBits(a);
      break;
    default: break;
  }
}

void MyHWclient::applyInputStage() {
  // Without a mixer nothing is applied, but the modes and gains stay stored for a later call.
  if (mixer_ == nullptr) return;
  for (int i = 0; i < 2; ++i) {
    const uint32_t mask = 1u << i;
    // Mode 0 takes the line gain, any other mode the microphone gain; mode 2 adds phantom power.
    // With mode 2 and a microphone gain of 10, a type 2 board ends up with a line-in volume of 30.
    int32_t gain = inputMode[i] != 0 ? micGain[i] : lineGain[i];
    if (cpldType2_) {
      // These boards switch the microphone stage and phantom power on the CPLD.
      CHCPLDinterface_r7* cpld =
          port_ != nullptr && port_->available() ? port_->cpld().cpld() : nullptr;
      // Without an available CPLD the two switches are skipped, while the gain is still tripled.
      if (cpld != nullptr) {
        cpld->setOutputBit(i, inputMode[i] > 0);       // microphone stage: bit 1 << i
        cpld->setOutputBitHigh(i, inputMode[i] == 2);  // phantom power: bit 16 << i
      }
      gain *= 3;
    } else {
      mixer_->setMicBoost(inputMode[i] > 0, mask);
      mixer_->setPhantom(inputMode[i] == 2, mask);
    }
    mixer_->setLineInLevelVolume(0, mask);
    mixer_->setLineInVolume(gain, mask);
  }
}

void MyHWclient::tesslineStartAndApply() {
  if (tl_ == nullptr) return;
  // connect() sets started() before it tries, so a failure is logged and notified once and later
  // updates don't try again.
  if (!tl_->started()) {
    const int r = tl_->connect();
    if (r != 0) {
      logLine(3, "Cannot connect to TL daemon, error " + std::to_string(r));
      sendNotice("Tessline error:\nRequired drivers not available!\n(quellintlrd)");
    } else {
      // The start batch may already have lost the connection, so the socket goes on the loop only
      // while it is still open.
      if (tl_->connected() && QNTselRcv::loop() != nullptr)
        QNTselRcv::loop()->addRcv(tl_, tl_->socket());
      logLine(1, "Connected successfully to TL daemon");
    }
  }
  if (tl_->changes != 0) tl_->applyConfig();
}

void MyHWclient::parseHardwareVariables(QNTudpcommMsg& msg) {
  // Items take effect as they are read: when a later one is bad, the earlier ones stay applied and
  // the rest of the message is dropped.
  while (msg.remaining() >= kItemHeader) {
    lean::QNTsvarItem item;
    item.read(msg);
    const bool isBlock = item.type == static_cast<int32_t>(lean::kTypeBlock);
    if (item.type < 0 || (isBlock && !wholeBlock(item, msg))) {
      logLine(3, "Error parsing variable update message");
      return;
    }
    uint8_t block[kPpBlock];
    const std::string text = item.text.text() ? item.text.text() : "";
    switch (item.id) {
      case V::DEVNAME:
        // An empty device name is ignored, whereas an empty TLSRCNAME is accepted, because
        // sourceNameToSend then falls back to the device name.
        if (tl_ && !text.empty() && text != tl_->devName) {
          tl_->devName = text;
          tl_->changes |= TLio::kChangedDevName;
        }
        break;
      case V::kSounds:
        soundsMask_ = item.uValue;
        if (logger_ != nullptr)
          *logger_ << QNmLock << "Sounds mask = " << QNmBin << item.uValue << QNmDec << QNmEnd;
        break;
      case V::sPPINPUT:
        // An item of another type is ignored, so the block buffer is used only after getBlock has
        // succeeded.
        if (isBlock && item.getBlock(kPpBlock, block) && port_) port_->setInputFunctions(block);
        break;
      case V::sPPOUTPUT:
        if (isBlock && item.getBlock(kPpBlock, block) && port_) port_->setOutputFunctions(block);
        break;
      case V::INLEVELL:
        inputMode[0] = item.lValue;
        applyInputStage();
        break;
      case V::INLEVELR:
        inputMode[1] = item.lValue;
        applyInputStage();
        break;
      case V::MICINGAINL:
        // One variable sets the microphone gain of both channels; the line gains have one each.
        micGain[0] = micGain[1] = item.lValue;
        applyInputStage();
        break;
      case V::LINEINGAINL:
        lineGain[0] = item.lValue;
        applyInputStage();
        break;
      case V::LINEINGAINR:
        lineGain[1] = item.lValue;
        applyInputStage();
        break;
      case V::TLXMT:
        // Only a real difference marks a change. TLio stores an indicated stream before it reports
        // it, so the same value coming back causes no new send.
        if (tl_ && item.lValue != tl_->xmt) {
          tl_->xmt = item.lValue;
          tl_->changes |= TLio::kChangedXmt;
        }
        break;
      case V::TLRCV:
        if (tl_ && item.lValue != tl_->rcv) {
          tl_->rcv = item.lValue;
          tl_->changes |= TLio::kChangedRcv;
        }
        break;
      case V::AUTOBACKF:
        if (tl_ && (item.uValue != 0) != tl_->autoBackfeed) {
          tl_->autoBackfeed = item.uValue != 0;
          tl_->changes |= TLio::kChangedBackfeed;
        }
        break;
      case V::GPIOSRC1:
        if (tl_) tl_->setGpioSource(0, text);
        break;
      case V::GPIOSRC2:
        if (tl_) tl_->setGpioSource(1, text);
        break;
      case V::TLSRCNAME:
        if (tl_ && text != tl_->srcName) {
          tl_->srcName = text;
          tl_->changes |= TLio::kChangedSrcName;
        }
        break;
      case V::TLDSTNAME:
        if (tl_ && text != tl_->dstName) {
          tl_->dstName = text;
          tl_->changes |= TLio::kChangedDstName;
        }
        break;
      case V::BADTHRESH:
        if (port_) port_->setBadThreshold(item.lValue);
        break;
      default: break;
    }
  }
}
