/*
 * Turns input changes into messages, and call, quality and input state into the output register.
 * inputStep() samples the inputs, passes the GPI bits to the codec and, on a change, recomputes
 * the outputs and reports the status. The setters for call state, quality and pin functions store
 * their values and end in thenOutputs(), which reports only when the register changed. open() must
 * run first, because it finds the I/O base.
 */
#include "hardware/hw/HWparallelPort.h"

#include <time.h>

#include "QNFTlib/drivers/MymainCPLD_fake.h"
#include "QNFTlib/tessline/QNTrxStats.h"
#include "app/common/CallStatus.h"
#include "app/common/MessageCodes.h"
#include "hardware/hw/HWportSink.h"
#include "hardware/hw/TLio.h"
#include "platform/portio/PortIO.h"

namespace {
constexpr int kOutputReg = 2;
constexpr int kInputReg = 3;
constexpr long kLoopbackSettleNs = 500'000;
}  // namespace

std::string HWparallelPort::binary8(uint32_t value) {
  std::string s;
  // Highest bit first, and only the low eight bits: 5 gives 00000101.
  for (int i = 7; i >= 0; --i) s += ((value >> i) & 1) ? '1' : '0';
  return s;
}

uint8_t HWparallelPort::readReg(int offset) {
  return platform::portIO().in8(static_cast<uint16_t>(base_ + offset));
}

void HWparallelPort::writeReg(int offset, uint8_t value) {
  platform::portIO().out8(static_cast<uint16_t>(base_ + offset), value);
}

void HWparallelPort::open() {
  (void)cpld_.probe();  // what counts is the CPLD object the probe leaves, read below
  stats_.clear();
  for (int i = 0; i < 8; ++i) inCodes_[i] = outCodes_[i] = 0;
  lastGpi_ = remote_ = 0;
  override_ = -1;
  lowOn_ = highOn_ = lowValue_ = highValue_ = 0;
  connected_ = receiveLocked_ = disrupted_ = lostPacket_ = 0;
  lossPercent_ = threshold_ = 0;
  input_ = 0;
  // A fake CPLD object counts as no board: base_ becomes 0 and available() then refuses port
  // access.
  base_ = dynamic_cast<MymainCPLD_fake*>(cpld_.cpld()) == nullptr ? cpld_.port : 0;
  if (!available()) {
    sink_->logLine(3, "Parallel port disabled: no main CPLD found");
    return;
  }
  // The present levels are the starting point, so an input already active at opening is not taken
  // for a new activation.
  input_ = readReg(kInputReg);
}

void HWparallelPort::close() {
  // The outputs are switched off while the base is still known.
  if (available()) writeReg(kOutputReg, 0);
  base_ = 0;
}

uint8_t HWparallelPort::outputRegister() { return available() ? readReg(kOutputReg) : 0; }

bool HWparallelPort::readInputs() {
  if (!available()) return false;
  uint32_t value;
  // A full override replaces the reading and goes before the nibble overrides. Those replace four
  // bits each: with highOn_ set and highValue_ 5, a reading of 0x3C becomes 0x5C.
  if (override_ >= 0) {
    value = static_cast<uint32_t>(override_);
  } else {
    value = readReg(kInputReg);
    if (lowOn_) value = (value & 0xF0) | (lowValue_ & 0x0F);
    if (highOn_) value = (value & 0x0F) | ((highValue_ & 0x0F) << 4);
  }
  if (value == input_) return false;
  for (int i = 0; i < 8; ++i) {
    const uint32_t bit = 1u << i;
    // Only bits that went from 0 to 1 act. From 0x01 to 0x06, bits 1 and 2 do, and the falling bit
    // 0 is passed over.
    if (((value ^ input_) & bit) == 0 || (value & bit) == 0) continue;
    // A disconnect travels as a panic dial with 0; panic-dial inputs send 1 to 8, so the two
    // cannot be confused.
    if (inCodes_[i] == kInDisconnect)
      sink_->sendWords(ipd_core_panicDial, {0}, HWportSink::kToCore);
    if (inCodes_[i] == kInPanicDial)
      sink_->sendWords(ipd_core_panicDial, {static_cast<uint32_t>(i + 1)}, HWportSink::kToCore);
  }
  input_ = value;
  return true;
}

void HWparallelPort::sendGpiBits() {
  uint32_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    // An end-to-end input passes on its level and a transmit-1 input is constantly on; other codes
    // give 0.
    const bool on =
        inCodes_[i] == kInEndToEnd ? ((input_ >> i) & 1) != 0 : inCodes_[i] == kInTransmit1;
    if (on) bits |= 1u << i;
  }
  if (bits == lastGpi_) return;
  sendGpiToCodec(bits);
  lastGpi_ = bits;
}

bool HWparallelPort::computeOutputs() {
  if (!available()) return false;
  uint8_t out = 0;
  for (int i = 0; i < 8; ++i) {
    bool on = false;
    switch (outCodes_[i]) {
      case kOutOn: on = true; break;
      case kOutEndToEnd: on = connected_ && ((remote_ >> i) & 1); break;
      case kOutConnected: on = connected_; break;
      case kOutReceiveLocked: on = receiveLocked_; break;
      case kOutFollowInput: on = (input_ >> i) & 1; break;
      case kOutDisrupted: on = disrupted_; break;
      case kOutLostPacket: on = lostPacket_; break;
      case kOutBadQuality: on = lossPercent_ > threshold_; break;
      default: break;
    }
    if (on) out = static_cast<uint8_t>(out | (1u << i));
  }
  // The comparison is with the register itself, not with a remembered value, so the write depends
  // on what the port really holds.
  if (readReg(kOutputReg) == out) return false;
  sink_->logLine(1, " PP-out " + binary8(out));
  writeReg(kOutputReg, out);
  if (mirror_ != nullptr) mirror_->mirrorOutputs(out);
  return true;
}

void HWparallelPort::thenOutputs() {
  if (computeOutputs()) sendStatus();
}

void HWparallelPort::inputStep() {
  const bool changed = readInputs();
  sendGpiBits();
  // The status goes out on any input change, even if the outputs stay the same, because it carries
  // the inputs too.
  if (changed) {
    computeOutputs();
    sendStatus();
  }
}

void HWparallelPort::setInputFunctions(const uint8_t codes[8]) {
  for (int i = 0; i < 8; ++i) inCodes_[i] = codes[i];
  sendGpiBits();
  thenOutputs();
}

void HWparallelPort::setOutputFunctions(const uint8_t codes[8]) {
  for (int i = 0; i < 8; ++i) outCodes_[i] = codes[i];
  thenOutputs();
}

void HWparallelPort::setBadThreshold(int32_t value) {
  // The limit is three times the given value: with 2, the bad-quality output turns on once
  // lossPercent_ exceeds 6.
  threshold_ = 3 * value;
  thenOutputs();
}

void HWparallelPort::setRemoteBits(uint32_t bits) {
  remote_ = bits;
  thenOutputs();
}

void HWparallelPort::setCallState(uint32_t state, uint32_t cause) {
  connected_ = state == QNNcallState::kConnected;
  if (state == QNNcallState::kConnected)
    disrupted_ = 0;
  else
    receiveLocked_ = 0;
  // Going idle clears the loss figures. If the cause was kTimoData, disrupted_ is set here and
  // lasts until the next connection or open().
  if (state == QNNcallState::kIdle) {
    lostPacket_ = 0;
    lossPercent_ = 0;
    if (cause == QNNdiscCause::kTimoData) disrupted_ = 1;
  }
  thenOutputs();
}

void HWparallelPort::setReceiveLocked(bool flag) {
  receiveLocked_ = flag ? 1 : 0;
  thenOutputs();
}

void HWparallelPort::setConnected() {
  connected_ = 1;
  disrupted_ = 0;
  thenOutputs();
}

void HWparallelPort::setDisconnected() {
  connected_ = 0;
  receiveLocked_ = 0;
  lostPacket_ = 0;
  lossPercent_ = 0;
  thenOutputs();
}

void HWparallelPort::onQuality(QNTudpcommMsg& msg, int64_t now) {
  QNTrxStats report;
  report.decode(msg, now);
  // A report that update() turns down leaves the loss figures and the outputs as they were.
  if (!stats_.update(report)) return;
  lostPacket_ = stats_.delta.lost > 0 ? 1 : 0;
  lossPercent_ = stats_.delta.lossPercent();
  thenOutputs();
}

void HWparallelPort::setOverride(uint32_t value) {
  // Any value above 255 ends the override. Either way the inputs change only at the next
  // readInputs().
  if (value > 255) {
    override_ = -1;
    sink_->logLine(1, "Parallel port input override disabled");
    return;
  }
  override_ = static_cast<int32_t>(value);
  sink_->logLine(1, "Parallel port input override: " + binary8(value));
}

void HWparallelPort::setOverrideEnable(int nibble, bool on) {
  ((nibble & 1) ? highOn_ : lowOn_) = on ? 1 : 0;
}

// Odd ports set the low nibble and even ports the high one, with the pins inverted: port 2 with
// pins 0x3 stores 0xC in highValue_. The stored nibble counts only while setOverrideEnable() has
// it switched on.
void HWparallelPort::setOverrideNibble(int port, uint8_t pins) {
  (((port - 1) & 1) ? highValue_ : lowValue_) = static_cast<uint8_t>(~pins & 0x0F);
  inputStep();
}

void HWparallelPort::sendStatus() {
  sink_->sendWords(ipd_hw_ppStatus, {outputRegister(), input_}, HWportSink::kToCore);
}

void HWparallelPort::sendGpiToCodec(uint32_t value) {
  sink_->sendWords(ipd_hw_gpiBits, {value}, HWportSink::kToCodec);
}

// Counts the output values that the inputs do not read back, which presumes outputs wired to
// inputs. The real outputs run through all 256 values and the caller is blocked for about 128 ms
// (256 times 0.5 ms). Without a port the result is also 0, so check available() first.
int HWparallelPort::loopbackTest() {
  if (!available()) return 0;
  const uint8_t saved = readReg(kOutputReg);
  readReg(kInputReg);
  int mismatches = 0;
  for (int v = 0; v < 256; ++v) {
    writeReg(kOutputReg, static_cast<uint8_t>(v));
    const timespec pause{0, kLoopbackSettleNs};
    nanosleep(&pause, nullptr);
    if (readReg(kInputReg) != v) ++mismatches;
  }
  writeReg(kOutputReg, saved);
  return mismatches;
}
