/*
 * Routes port accesses on the two CPLD bases to the registers of the variant configured there.
 * Each access first syncs with the shared SimPanel state, so a newly configured board resets the
 * bus, display and transfer state held here. Three paths reach the one display model: the
 * bit-banged lines through bus_, which calls back start, writeByte and readByte; the byte-level
 * master, which calls the same functions directly; and the link registers, which need no selector
 * byte.
 */
#include "platform/portio/sim/SimFrontPanel.h"

#include "platform/portio/sim/SimPanel.h"

namespace platform {

namespace {
// Offsets from a base. Numbers repeat because the variant decides what a register means, and at 7
// the direction does too: a link read gives inputs, a link write sets the control byte.
constexpr int kParallelOut = 2;
constexpr int kParallelIn = 3;
constexpr int kLinesReg = 4;
constexpr int kMasterControl = 5;
constexpr int kMasterTransmit = 6;
constexpr int kMasterReceive = 7;
constexpr int kLinkStatus = 4;
constexpr int kLinkData = 5;
constexpr int kLinkCommand = 6;
constexpr int kLinkInputs = 7;
constexpr int kLinkControl = 7;
constexpr int kOutputs = 11;
constexpr int kWatchdog = 12;

constexpr uint8_t kSelController = 0x00;
constexpr uint8_t kSelPanel = 0x01;
constexpr uint8_t kSelCommand = 0x10;
constexpr uint8_t kSelData = 0x20;
constexpr uint8_t kSelInputs = 0x40;
constexpr uint8_t kSelControl = 0x50;

bool has(uint8_t fault) { return (SimPanel::config().faults & fault) != 0; }
}  // namespace

// Fills type and version even for an unknown variant, because offsets 0 and 1 report them whatever
// the kind.
SimFrontPanel::Kind SimFrontPanel::kindAt(uint16_t base, uint8_t& type, uint8_t& version) {
  const SimPanelConfig c = SimPanel::config();
  type = base == kBases[0] ? c.typeAtD000 : c.typeAt0A00;
  version = base == kBases[0] ? c.versionAtD000 : c.versionAt0A00;
  if (type == 1 && (version == 6 || version == 7)) return Kind::lines;
  if (type == 1 && version == 8) return Kind::master;
  if (type == 1 && (version == 9 || version == 10 || version == 16)) return Kind::link;
  if (type == 2 && (version == 1 || version == 2)) return Kind::linkWithOutputs;
  return Kind::none;
}

// The line fault is applied before the early return, and bus_.reset() leaves it in place. If both
// fault bits are set, held low wins.
void SimFrontPanel::syncSession() {
  const uint32_t session = SimPanel::session();
  const uint8_t faults = SimPanel::config().faults;
  bus_.setFault((faults & SimPanel::kSdaHeldLow)     ? SimI2cBus::Fault::sdaHeldLow
                : (faults & SimPanel::kSdaStuckHigh) ? SimI2cBus::Fault::sdaStuckHigh
                                                     : SimI2cBus::Fault::none);
  if (session == session_) return;
  session_ = session;
  bus_.reset();
  oled_.reset(SimPanel::config().controllerId);
  selector_ = 0;
  index_ = 0;
  master_ = Master::idle;
  endAfterNext_ = false;
}

uint8_t SimFrontPanel::read(uint16_t port) {
  const uint16_t base = port >= kBases[0] ? kBases[0] : kBases[1];
  // For example, port 0xD00B gives offset 11 at the first base, and 0x0A04 gives offset 4 at the
  // second.
  const int offset = port - base;
  syncSession();
  uint8_t type = 0;
  uint8_t version = 0;
  const Kind kind = kindAt(base, type, version);
  if (offset == 0) return type;
  if (offset == 1) return version;
  if (kind != Kind::none && offset == kParallelOut) return SimPanel::parallelOutputs();
  if (kind != Kind::none && offset == kParallelIn) return SimPanel::parallelInputs();
  switch (kind) {
    case Kind::master:
      if (offset == kMasterControl) return has(SimPanel::kMasterBusyStuck) ? 0xA0 : 0x00;
      if (offset == kMasterReceive) return readMasterByte();
      [[fallthrough]];
    case Kind::lines: return offset == kLinesReg ? readLines() : 0xFF;
    // The type 1 link has no output or watchdog register, so it ends before offset 11.
    case Kind::link: return offset < kOutputs ? readLink(offset) : 0xFF;
    case Kind::linkWithOutputs: return readLink(offset);
    case Kind::none: break;
  }
  return 0xFF;
}

void SimFrontPanel::write(uint16_t port, uint8_t value) {
  const uint16_t base = port >= kBases[0] ? kBases[0] : kBases[1];
  const int offset = port - base;
  syncSession();
  uint8_t type = 0;
  uint8_t version = 0;
  const Kind kind = kindAt(base, type, version);
  if (kind != Kind::none && offset == kParallelOut) {
    SimPanel::setParallelOutputs(value);
    return;
  }
  switch (kind) {
    // Both handlers may see the write: writeMaster ignores offset 4 and writeLines ignores all
    // others.
    case Kind::master: writeMaster(offset, value); [[fallthrough]];
    case Kind::lines: writeLines(offset, value); break;
    case Kind::link:
      if (offset < kOutputs) writeLink(offset, value);
      break;
    case Kind::linkWithOutputs: writeLink(offset, value); break;
    case Kind::none: break;
  }
}

// SCL is bit 1 and SDA bit 0, so two released lines read as 3.
uint8_t SimFrontPanel::readLines() { return static_cast<uint8_t>(bus_.scl() << 1 | bus_.sda()); }

void SimFrontPanel::writeLines(int offset, uint8_t value) {
  if (offset == kLinesReg) bus_.setLines((value >> 1) & 1, value & 1);
}

uint8_t SimFrontPanel::readLink(int offset) {
  const SimPanelConfig c = SimPanel::config();
  const bool absent = (c.faults & SimPanel::kPanelAbsent) != 0;
  if (offset == kLinkStatus) return (c.faults & SimPanel::kLinkBusyStuck) ? 0x80 : 0x00;
  if (offset == kLinkData) return absent ? 0xFF : c.controllerId;
  if (offset == kLinkCommand) return absent ? 0xFF : c.panelId;
  if (offset >= kLinkInputs && offset < kLinkInputs + 4) {
    // The input word comes low byte first: offset 9 shifts by 16 and returns bits 16 to 23.
    return static_cast<uint8_t>(SimPanel::inputs() >> (8 * (offset - kLinkInputs)));
  }
  if (offset == kOutputs) return SimPanel::outputs();
  if (offset == kWatchdog) return SimPanel::watchdog();
  return 0xFF;
}

// An absent panel loses display bytes only; the control byte, outputs and watchdog are still
// stored.
void SimFrontPanel::writeLink(int offset, uint8_t value) {
  const bool absent = has(SimPanel::kPanelAbsent);
  if (offset == kLinkData && !absent) oled_.data(value);
  if (offset == kLinkCommand && !absent) oled_.command(value);
  if (offset == kLinkControl) SimPanel::setControlByte(value);
  if (offset == kOutputs) SimPanel::setOutputs(value);
  if (offset == kWatchdog) SimPanel::writeWatchdog(value);
}

// Control value 2 makes the next transmitted byte an address; value 1 ends the transfer after the
// next data byte, so it must come before that byte. Example: control 2, transmit 0x78 (address 60,
// write), transmit 0x10, control 1, transmit 0xAF passes 0xAF to the display as a command and
// returns to idle.
void SimFrontPanel::writeMaster(int offset, uint8_t value) {
  if (offset == kMasterControl) {
    if (value == 2) {
      if (master_ != Master::idle) stop();
      master_ = Master::address;
      endAfterNext_ = false;
    } else if (value == 1) {
      endAfterNext_ = true;
    }
    return;
  }
  if (offset != kMasterTransmit) return;
  if (master_ == Master::address) {
    const bool reading = (value & 1) != 0;
    // A refused address leaves the master idle, so later bytes are dropped until the next start.
    master_ = !start(value >> 1, reading) ? Master::idle
              : reading                   ? Master::reading
                                          : Master::writing;
    return;
  }
  if (master_ != Master::writing) return;
  writeByte(value);
  if (endAfterNext_) {
    stop();
    master_ = Master::idle;
  }
}

uint8_t SimFrontPanel::readMasterByte() {
  if (master_ != Master::reading) return 0xFF;
  const uint8_t byte = readByte();
  if (endAfterNext_) {
    stop();
    master_ = Master::idle;
  }
  return byte;
}

bool SimFrontPanel::start(int address, bool) {
  if (address != kPanelAddress || has(SimPanel::kPanelAbsent)) return false;
  // selector_ is kept on purpose: a read names no register itself and uses the selector of an
  // earlier write.
  index_ = 0;
  return true;
}

bool SimFrontPanel::writeByte(uint8_t byte) {
  if (index_++ == 0) {
    selector_ = byte;
    return true;
  }
  if (selector_ == kSelCommand) oled_.command(byte);
  if (selector_ == kSelData) oled_.data(byte);
  if (selector_ == kSelControl) SimPanel::setControlByte(byte);
  return true;
}

uint8_t SimFrontPanel::readByte() {
  const SimPanelConfig c = SimPanel::config();
  switch (selector_) {
    case kSelController: return c.controllerId;
    case kSelPanel: return c.panelId;
    // Successive reads walk through the four input bytes and wrap to the first.
    case kSelInputs: return static_cast<uint8_t>(SimPanel::inputs() >> (8 * (index_++ & 3)));
    default: return 0xFF;
  }
}

SimFrontPanel& simFrontPanel() {
  static SimFrontPanel panel;
  return panel;
}

}  // namespace platform
