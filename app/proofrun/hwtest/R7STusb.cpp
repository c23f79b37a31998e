/*
 * The thread opens both adapters, sends the same random text out of each and collects characters
 * until both have received it, then counts one pass. openAll() can succeed with a port still
 * missing, so body() looks at openPorts() and searches again after a pause. A device that opens
 * but cannot be set up, or a failed write, ends the run. done_, openPorts_ and passes_ are atomics
 * for status(), while ports_ is used by the thread alone.
 */
#include "proofrun/hwtest/R7STusb.h"

#include <cstdio>

#include "QNFTlib/files/QNFbaudRate.h"
#include "QNFTlib/files/QNTtermios.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/text/QNTrandastr.h"

namespace {

constexpr int kDeviceNumbers = 10;
constexpr int kDigitsAndLetters = 7;  // the character set: 0-9, A-Z, a-z
constexpr int kShortestText = 50;
constexpr int kLongestText = 100;

}  // namespace

R7STusb::R7STusb() { thread_.point(this, &R7STusb::body); }

void R7STusb::resetForStart() {
  done_.store(0);
  openPorts_.store(0);
  passes_.store(0);
}

QNTastr R7STusb::status() {
  // Tested before isActive(), so a pass still reads "OK" after the thread has ended.
  if (done()) return "OK";
  if (!isActive()) return "Not running";
  QNTastrs s;
  const int open = openPorts();
  if (open != kPorts) {
    s << "Missing USBs: " << kPorts - open;
  } else {
    s << "In progress: " << passes();
  }
  return QNTastr(s.text());
}

bool R7STusb::setUp(int index, const char* name) {
  Port& port = ports_[index];
  QNTstdPrint << QNmLock << "USB-" << index << ": Opened " << name << QNmEnd;
  if (const int rc = port.device.setBlocking(true); rc != 0) {
    QNTstdPrint << QNmLock << "Cannot enable blocking mode, error " << rc << QNmEnd;
    return false;
  }
  QNTtermios settings;
  (void)settings.load(port.device.fd());  // a block that cannot be read is set up afresh
  (void)settings.setSpeed(QNTtermios::kOutput | QNTtermios::kInput,
                          static_cast<speed_t>(QNFbaudToCode(kBaud)));
  settings.makeRaw();
  if (const int rc = settings.apply(port.device.fd(), TCSANOW); rc != 0) {
    QNTstdPrint << QNmLock << "Cannot set raw mode, error " << rc << QNmEnd;
    return false;
  }
  port.deviceName = name;
  return true;
}

bool R7STusb::openAll() {
  for (int i = 0; i < kPorts; ++i) {
    if (ports_[i].device.isOpen()) continue;
    for (int n = 0; n < kDeviceNumbers; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%d", kDevicePrefix, n);
      // With the first port on "/dev/ttyUSB0", the second begins at "/dev/ttyUSB1" and cannot take
      // the same device.
      if (ports_[0].deviceName == QNTastr(name) || ports_[1].deviceName == QNTastr(name)) continue;
      if (!ports_[i].device.open(name)) continue;
      if (!setUp(i, name)) return false;
      break;
    }
  }
  // body() can end with ports still open, and resetForStart() sets the count to 0, so it is taken
  // afresh from the devices on each call.
  int open = 0;
  for (const Port& p : ports_) open += p.device.isOpen() ? 1 : 0;
  openPorts_.store(open);
  return true;
}

void R7STusb::closeAll() {
  for (Port& p : ports_) {
    p.device.close();
    p.deviceName = "";
  }
  openPorts_.store(0);
}

R7STusb::Exchange R7STusb::exchange(const QNTastr& sent) {
  QNTastr received[kPorts];
  unsigned bits = 0;
  for (;;) {
    for (int i = 0; i < kPorts; ++i) {
      const int c = ports_[i].device.getcNoWait();
      if (c == QNTlxIOdev::kNoInput || c == '\n') continue;
      // A value of 0 is a read error here, like the negative ones.
      if (c <= 0) return Exchange::readError;
      received[i].appendChar(c);
      // The whole received text is compared, and a bit once set stays set, so the two ports may
      // finish at different times.
      if (received[i] == sent) bits |= 1u << i;
    }
    if (bits == 3) return Exchange::passed;
    if (pause(kPollPauseUs)) return Exchange::stopped;
  }
}

void R7STusb::body() {
  QNTrandastr random;
  random.setCharset(kDigitsAndLetters);
  for (;;) {
    if (!openAll()) return;
    if (openPorts() != kPorts) {
      if (pause(kSearchPauseUs) || done()) return;
      continue;
    }
    const QNTastr text = random.word(kShortestText, kLongestText);
    if (ports_[0].device.puts(text.text()) != 0 || ports_[1].device.puts(text.text()) != 0) {
      QNTstdPrint << QNmLock << "Cannot write to RS232" << QNmEnd;
      return;
    }
    const Exchange result = exchange(text);
    if (result == Exchange::stopped) return;
    if (result == Exchange::readError) {
      closeAll();
      passes_.store(0);
      if (stopRequested()) return;
      continue;
    }
    // fetch_add() returns the count before the addition: 99 + 1 is the hundredth pass.
    if (passes_.fetch_add(1) + 1 >= kPassesNeeded) {
      done_.store(1);
      return;
    }
    if (stopRequested()) return;
  }
}
