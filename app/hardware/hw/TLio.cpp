/*
 * Keeps the unit's routing settings and the daemon's in step. Setters and the client store values
 * and set bits in changes; applyConfig sends the marked groups as one batch and clears the bits.
 * In the other direction onReceive splits the received bytes into lines, and handleLine parses
 * each and passes it to the port or to an indication handler, which stores the new value and
 * reports it as a variable. connect() must come first, since applyConfig does nothing without a
 * connection. Sending paths end in checkLink, which gives up a link the driver has closed.
 */
#include "hardware/hw/TLio.h"

#include <cstdio>

#include "QNFTlib/tessline/QNTtlDriverErrors.h"
#include "QNFTlib/tessline/QNTtlReply.h"
#include "QNFTlib/tessline/QNTtlStreamAddr.h"
#include "app/common/MessageCodes.h"
#include "hardware/hw/HWparallelPort.h"
#include "hardware/hw/HWportSink.h"
#include "platform/board/Board.h"

namespace {

constexpr uint32_t kBackfeedBlock = 0x10000;
constexpr int kWarning = 3;

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

std::string dotted(uint32_t a) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                a & 0xFF);
  return text;
}

// Whether a GPIO source names a source: the daemon reports a port without one in the
// address form of address 0 ("0.0.0.0/0"), which must not take the inputs over.
bool namesSource(const std::string& text) {
  return !text.empty() && text.rfind("0.0.0.0/", 0) != 0;
}

// The log line of a stream indication: the stream as the address's low 16 bits.
std::string indication(const char* what, int32_t number, const char* word, uint32_t address,
                       const char* name, int32_t channels, int32_t previous) {
  return what + std::to_string(number) + word + ": stream=" + std::to_string(address & 0xFFFF) +
         " name=" + name + " chans=" + std::to_string(channels) +
         " prev=" + std::to_string(previous);
}

}  // namespace

TLio::TLio(HWparallelPort* port, HWportSink& sink) : port_(port), sink_(&sink), badLines_(sink) {}

void TLio::log(int level, const std::string& text) { sink_->logLine(level, text); }

void TLio::sendVariable(uint32_t id, char type, uint32_t number, const std::string& text) {
  sink_->sendVariable(id, type, number, text);
}

std::string TLio::sourceNameToSend() const {
  // An empty source name falls back to the device name, and the result is cut to the length the
  // driver allows.
  return (srcName.empty() ? devName : srcName).substr(0, QNTtlDriverBase::kNameMax);
}

std::string TLio::destinationNameToSend() const {
  return (dstName.empty() ? std::string("unknown") : dstName).substr(0, QNTtlDriverBase::kNameMax);
}

int TLio::connect() {
  // Set before the attempt, so a failed connect also counts as the one start.
  started_ = true;
  if (const int r = driver_.connect()) return r;
  // Must be set before checkLink, which would otherwise overlook a connection lost during the
  // batch. In that case 0 is still returned, so callers ask connected() as well.
  linked_ = true;
  driver_.beginBatch();
  driver_.setSource(1, "", 0, kRtpPacketTime, 0);
  driver_.setDestination(1, "", 0, 0);
  driver_.queryVersion();
  driver_.addGpio(true);
  driver_.queryGpoConfig();
  driver_.setGpoSourceAddr(1, 0, 0, nullptr);
  driver_.setGpoSourceAddr(2, 0, 0, nullptr);
  driver_.save();
  driver_.querySources();
  driver_.queryDestinations();
  driver_.endBatch();
  checkLink();
  return 0;
}

void TLio::setGpioSource(int index, const std::string& text) {
  if (index == 0) {
    gpioSrc1 = text;
  } else if (index == 1) {
    gpioSrc2 = text;
  } else {
    return;
  }
  changes |= kChangedGpioSrc;
}

void TLio::applyConfig() {
  // Returning here leaves the bits in changes, so settings made before the link is up go out with
  // the first call after it.
  if (!driver_.connected() || changes == 0) return;
  const std::string source = sourceNameToSend();
  const std::string destination = destinationNameToSend();
  auto mark = [this](uint32_t bit) { return (changes & bit) ? " +" : " -"; };
  log(1, std::string("TLRD cfg:") + mark(kChangedDevName) + "SRC/xmt name:" + source +
             mark(kChangedSrcName) + "SRC/xmt chan:" + std::to_string(xmt) + mark(kChangedNic) +
             "DST/rcv name:" + destination + mark(kChangedDstName) + "DST/rcv chan:" +
             std::to_string(rcv) + mark(kChangedXmt) + "IP:" + dotted(nicAddress) +
             mark(kChangedRcv) + "GPIO-0:" + gpioSrc1 + " GPIO-1:" + gpioSrc2 +
             mark(kChangedBackfeed) + "AutoFB:" + (autoBackfeed ? "1" : "0"));
  driver_.beginBatch();
  if (changes & kChangedNic) driver_.setNicAddress(nicAddress);
  if (changes & (kChangedSrcName | kChangedXmt | kChangedRcv | kChangedNic))
    driver_.setSource(1, source.c_str(), xmt, kRtpPacketTime, 0);
  if (changes & (kChangedDstName | kChangedRcv | kChangedBackfeed)) {
    int32_t stream = rcv;
    if (autoBackfeed) {
      // Auto-backfeed receives the unit's own transmit stream with bit 16 set: xmt 5 gives
      // 0x10005. A negative xmt already has that bit set and stays as it is, and 0 stays 0.
      stream = xmt == 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(xmt) | kBackfeedBlock);
      log(1, "TLRD autobackfeed: rcv/DST channel is 0x" + hex(static_cast<uint32_t>(stream)));
    }
    driver_.setDestination(1, destination.c_str(), stream, 0);
  }
  // A new source name also resends both GPIO sources, because setGpoSource takes that name too.
  if (changes & (kChangedSrcName | kChangedGpioSrc)) {
    const std::string* sources[2] = {&gpioSrc1, &gpioSrc2};
    for (int port = 1; port <= 2; ++port) {
      const std::string& text = *sources[port - 1];
      const int r = driver_.setGpoSource(port, text.c_str(), source.c_str());
      if (r != 0) {
        log(1, "Invalid GPIO source: (" + text + "): " + std::to_string(r));
      } else if (port_ != nullptr) {
        // Ports count from 1, the override index from 0. A source the driver rejects leaves the
        // port's override setting as it was.
        port_->setOverrideEnable(port - 1, namesSource(text));
      }
    }
  }
  driver_.endBatch();
  changes = 0;
  checkLink();
}

int TLio::mirrorOutputs(uint8_t outputs) {
  // The pins go out inverted, four per port: outputs 0x05 become 0xFA, so port 1 gets 0xA in its
  // masked low bits and port 2 gets 0xF.
  const uint32_t inverted = outputs ^ 0xFFu;
  driver_.beginBatch();
  driver_.setGpiPins(1, inverted, 0x0F, 0);
  driver_.setGpiPins(2, inverted >> 4, 0x0F, 0);
  const int r = driver_.endBatch();
  checkLink();
  return r;
}

void TLio::checkLink() {
  if (linked_ && !driver_.connected()) linkLost(kTlNotSent);
}

void TLio::linkLost(int error) {
  driver_.close();
  unregister();
  // Closing and unregistering come before this test, so they also happen on a repeated call, while
  // the log line appears once per link.
  if (!linked_) return;
  linked_ = false;
  log(kWarning, "Connection to TL daemon lost, error " + std::to_string(error));
}

bool TLio::onReceive(int64_t now) {
  const int n = driver_.receive(-1);
  if (n == 0) return true;
  if (n == kTlClosed || n == kTlReceiveFailed) {
    linkLost(n);
    return true;
  }
  char line[kLineMax];
  for (;;) {
    const int length = driver_.nextLine(line, sizeof line);
    // Length 0 with 200 or more bytes waiting means a line that is still unfinished but already
    // too long for the buffer; with fewer bytes the loop just ends.
    if (length == kTlTooLong || (length == 0 && driver_.receiveLength() >= kLineMax)) {
      // A line that can never fit: drop it up to its end and go on with the next one.
      driver_.dropLine();
      badLines_.log(now, kWarning, "TL reply line too long: dropped", loop());
      continue;
    }
    if (length < 1) break;
    handleLine(now, line);
    // Handling a line can send a new destination and lose the link on the way, so the connection
    // is checked before the next line is taken.
    if (!driver_.connected()) break;
  }
  return true;
}

void TLio::handleLine(int64_t now, const char* line) {
  QNTtlReply reply;
  if (QNTtlDriverBase::parseLine(reply, line) != 0) {
    badLines_.log(now, 1, "TL Fatal analyse error: " + platform::escapeLine(line), loop());
    return;
  }
  switch (reply.kind) {
    case QNTtlReply::kGpo:
      // Port 1 drives the low nibble, port 2 the high one; further ports land on the
      // nibble of the same parity.
      if (port_ != nullptr) port_->setOverrideNibble(reply.pins.port, reply.pins.highMask);
      break;
    case QNTtlReply::kSource: onSource(reply); break;
    case QNTtlReply::kDestination: onDestination(reply); break;
    case QNTtlReply::kGpoConfig: onGpoConfig(reply); break;
    default: break;
  }
}

bool TLio::streamOf(const char* what, uint32_t address, int32_t& stream) {
  // The low 16 bits are the stream number, and the sign carries the address kind: number 5 gives 5
  // for kind 0 and -5 for a positive kind. On false the caller must not use the value.
  stream = static_cast<int32_t>(address & 0xFFFF);
  const int kind = QNTtlStreamAddr::kind(address);
  if (kind < 0) {
    log(kWarning, std::string(what) + " indication: Invalid multicast IP 0x" + hex(address));
    return false;
  }
  if (kind != 0) stream = -stream;
  return true;
}

void TLio::onSource(const QNTtlReply& reply) {
  const QNTtlReply::Source& s = reply.source;
  log(1, indication("TL-SRC ", s.number, " indication", s.address, s.name, s.channels, xmt));
  int32_t stream;
  if (!streamOf("TL-SRC", s.address, stream)) return;
  // Only source 1 is the unit's own. An indication that repeats the stream already held ends here,
  // so no variable is sent, and a changed name alone is not taken over.
  if (s.number != 1 || stream == xmt) return;
  // Stored without setting a bit in changes, since the daemon already has this value.
  xmt = stream;
  sendVariable(kVarXmt, 'l', static_cast<uint32_t>(xmt));
  srcName = s.name;
  sendVariable(kVarSrcName, 's', 0, srcName);
  if (autoBackfeed) {
    // The receive side follows the new transmit stream at once, without waiting for applyConfig:
    // stream 7 gives 0x10007.
    const int32_t backfeed = static_cast<int32_t>(static_cast<uint32_t>(stream) | kBackfeedBlock);
    driver_.setDestination(1, destinationNameToSend().c_str(), backfeed, 0);
    log(1, "TL-SRC change in auto-backfeed: DST = 0x" + hex(static_cast<uint32_t>(backfeed)));
    checkLink();
  }
}

void TLio::onDestination(const QNTtlReply& reply) {
  const QNTtlReply::Destination& d = reply.destination;
  log(1, indication("TL-DST ", d.number, " indiation", d.address, d.name, d.channels, rcv));
  int32_t stream;
  if (!streamOf("TL-DST", d.address, stream)) return;
  if (d.number != 1 || stream == rcv) return;
  // A different receive stream from the daemon ends auto-backfeed, and this is reported before the
  // new stream is.
  if (autoBackfeed) {
    sendVariable(kVarAutoBackfeed, 'u', 0);
    autoBackfeed = false;
  }
  rcv = stream;
  sendVariable(kVarRcv, 'l', static_cast<uint32_t>(rcv));
  dstName = d.name;
  sendVariable(kVarDstName, 's', 0, dstName);
}

void TLio::onGpoConfig(const QNTtlReply& reply) {
  const QNTtlReply::GpoConfig& g = reply.gpoConfig;
  log(1, "CFG-GPO " + std::to_string(g.port) + " indication: " + g.source);
  // Ports 1 and 2 are stored and reported without a comparison; another port is only logged.
  if (g.port == 1) {
    gpioSrc1 = g.source;
    sendVariable(kVarGpioSrc1, 's', 0, gpioSrc1);
  } else if (g.port == 2) {
    gpioSrc2 = g.source;
    sendVariable(kVarGpioSrc2, 's', 0, gpioSrc2);
  }
}
