/*
 * Maps between sample rates and the codes of the AES/EBU receiver, transmitter and channel status,
 * and wraps the control accesses that carry them. The status and configure calls open the
 * accessor, read or write elements by name and close it again, so no device stays open between
 * successful calls. aesSetStates is the exception: it works on an accessor already open and is a
 * step of aesConfigureTx. The rate readers take the previous value and hand it back when the code
 * tells nothing, so callers must pass initialized variables.
 */
#include "QNFTlib/alsa/QNFaesebu.h"

#include "platform/audio/AlsaCard.h"

using namespace QNNaesebu;

namespace {

// Any ALSA code becomes -1 here; the reason stays readable in ctl.errorText().
int openDevice(QNTalsaCtl& ctl) {
  return ctl.open(platform::alsaCard(kDevice).c_str()) == 0 ? 0 : -1;
}

// The receiver status word, or -1 (with the accessor closed) when it cannot be read.
int32_t readStatus(QNTalsaCtl& ctl) {
  QNTalsaCtlRecord status;
  if (ctl.read(&status, kRxStatus, QNTalsaCtlRecord::kInteger) != 0) {
    ctl.close();
    return -1;
  }
  return status.asInteger();
}

bool writeInteger(QNTalsaCtl& ctl, const char* name, int32_t value) {
  return ctl.write(QNTalsaCtlRecord::integer(value), name) == 0;
}

}  // namespace

// Bit 0 is the lock and is masked off: status 0x09 is locked, and 0x09 & 0x0E = 0x08 gives 48000.
int QNFaesReceiverRate(int32_t status, int previous) {
  switch (status & 0x0E) {
    case 0x0E: return 0;
    case 0x0C: return 32000;
    case 0x0A: return 44100;
    case 0x08: return 48000;
    case 0x06: return 88200;
    case 0x04: return 96000;
    default: return previous;
  }
}

int32_t QNFaesTransmitterCode(int rate) {
  switch (rate) {
    case 32000: return 0x14;
    case 44100: return 0x80;
    case 88200: return 0x90;
    case 96000: return 0x10;
    default: return 0x00;
  }
}

// Bit 0 marks the professional format and bits 6 and 7 hold the rate. For 88200 and 96000 they
// stay 0, which QNFaesChannelStatusRate answers with previous.
uint8_t QNFaesProfessionalByte0(int rate) {
  switch (rate) {
    case 48000: return 0x81;
    case 44100: return 0x41;
    case 32000: return 0xC1;
    default: return 0x01;
  }
}

// status needs at least four bytes. A consumer block of zeros reads as 44100, because 0 is that
// rate's code in byte 3.
int QNFaesChannelStatusRate(const uint8_t* status, int previous) {
  if ((status[0] & 0x01) != 0) {
    switch (status[0] & 0xC0) {
      case 0x80: return 48000;
      case 0x40: return 44100;
      case 0xC0: return 32000;
      default: return previous;
    }
  }
  switch (status[3] & 0x0F) {
    case 2: return 48000;
    case 0: return 44100;
    case 3: return 32000;
    default: return previous;
  }
}

int aesGetRxStatus(QNTalsaCtl& ctl, int* receiverRate, int* channelRate, int* professional,
                   int* lock) {
  if (openDevice(ctl) != 0) return -1;
  // A status that cannot be read must not pass for a lock.
  const int32_t status = readStatus(ctl);
  if (status < 0) return -1;
  *lock = status & 1;
  *receiverRate = QNFaesReceiverRate(status, *receiverRate);
  QNTalsaCtlRecord channel;
  // The channel status is optional: when this read fails, professional and channelRate keep the
  // caller's values and the call still returns 0.
  if (ctl.read(&channel, kRxChannel, QNTalsaCtlRecord::kIec958) == 0) {
    *professional = channel.status(0) & 1;
    *channelRate = QNFaesChannelStatusRate(channel.value.data(), *channelRate);
  }
  ctl.close();
  return 0;
}

int aesGetLock(QNTalsaCtl& ctl, int* lock) {
  if (openDevice(ctl) != 0) {
    ctl.close();
    return -1;
  }
  const int32_t status = readStatus(ctl);
  if (status < 0) return -1;
  *lock = status & 1;
  ctl.close();
  return 0;
}

int aesGetLockChange(QNTalsaCtl& ctl, int* change, bool clear) {
  const int opened = openDevice(ctl);
  if (opened != 0) return opened;
  QNTalsaCtlRecord value;
  // A failed read leaves *change untouched and still returns 0, so the caller has to set it
  // beforehand.
  if (ctl.read(&value, kRxLockChange, QNTalsaCtlRecord::kInteger) == 0) {
    *change = value.asInteger();
    if (clear) (void)writeInteger(ctl, kRxLockChange, *change);
  }
  ctl.close();
  return opened;
}

// Closes the accessor on failure but leaves it open on success, for the writes that follow in
// aesConfigureTx.
int aesSetStates(QNTalsaCtl& ctl) {
  if (!writeInteger(ctl, kTxState, 1) || !writeInteger(ctl, kRxProcessing, 1)) {
    ctl.close();
    return -1;
  }
  return 0;
}

int aesConfigureTx(QNTalsaCtl& ctl, int txRate, int rxRate, int professional) {
  if (openDevice(ctl) != 0) return -1;
  if (professional != 1 && txRate == 0) {
    ctl.close();
    return -1;
  }
  if (ctl.write(QNTalsaCtlRecord::iec958(0x01), kTxDefault) != 0) {
    ctl.close();
    return -1;
  }
  // The code follows the receiving side, while txRate goes into the channel status. With rxRate 0
  // and status 0x0B the measured rate is 44100, code 0x80, or 0x81 in professional mode.
  int32_t code = 0;
  if (rxRate != 0) {
    code = QNFaesTransmitterCode(rxRate);
  } else {
    // The rate the receiver measures; one it cannot tell gives code 0.
    QNTalsaCtlRecord status;
    if (ctl.read(&status, kRxStatus, QNTalsaCtlRecord::kInteger) == 0)
      code = QNFaesTransmitterCode(QNFaesReceiverRate(status.asInteger(), 0));
  }
  if (professional != 0) code |= kTxProfessional;
  // The && chain stops at the first failure, which matters because aesSetStates has then closed
  // the accessor. The close below finds nothing open in that case and does no harm.
  const bool written =
      aesSetStates(ctl) == 0 && writeInteger(ctl, kTxSpdif, code) &&
      ctl.write(QNTalsaCtlRecord::iec958(QNFaesProfessionalByte0(txRate)), kTxChannel) == 0;
  ctl.close();
  return written ? 0 : -1;
}
