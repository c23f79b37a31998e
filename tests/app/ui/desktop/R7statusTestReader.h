// What the status window's tests read of it beyond its operations: the controls of its
// pages, the quality trackers, the icon sheet and the state it keeps, and the two clocks
// a test sets in place of the system's.
#pragma once

#include <cstdint>
#include <functional>

#include "app/ui/status/R7status.h"

// Forwards reads to one R7status through a stored pointer, so a test can look at the window's
// inner controls and state without the window offering accessors of its own. Each accessor goes to
// the window at the moment of the call and caches nothing. Controls come back as the window's own
// pointers and plain state as copies, while the icon sheet and the two clocks come back as
// references that can change the window. The methods are const only toward the reader.
class R7statusTestReader {
 public:
  // With no argument the reader is unbound, and any accessor would then dereference null. Assign a
  // bound reader over it before the first read.
  explicit R7statusTestReader(R7status* status = nullptr) : s_(status) {}
  explicit R7statusTestReader(R7status& status) : s_(&status) {}

  // Page 0.
  WICcMeter* xmtLeft() const { return s_->xmtLeft; }
  WICcMeter* xmtRight() const { return s_->xmtRight; }
  WICcMeter* rcvLeft() const { return s_->rcvLeft; }
  WICcMeter* rcvRight() const { return s_->rcvRight; }
  WICcPicshow* sourceIcon() const { return s_->sourceIcon; }
  WICcIndic1* connectIndicator() const { return s_->connectIndicator; }
  WICcIndic1* lanIndicator() const { return s_->lanIndicator; }
  WICcIndic1* wanIndicator() const { return s_->wanIndicator; }
  WICcIndic1* sipIndicator() const { return s_->sipIndicator; }
  WICcIndic1* lockIndicator() const { return s_->lockIndicator; }
  WICcLED1* clockLed() const { return s_->clockLed; }
  WICcMeter* farBuffer() const { return s_->farBuffer; }
  WICcMeter* xmtQuality() const { return s_->xmtQuality; }
  WICcMeter* rcvBuffer() const { return s_->rcvBuffer; }
  WICcMeter* rcvQuality() const { return s_->rcvQuality; }
  // A const reference to the window's own tracker, so it shows later updates; copy it to compare
  // before and after.
  const QualityTracker& telephonyQuality() const { return s_->telephonyQuality; }

  // Page 1.
  WICcMeter* xmtLeft1() const { return s_->xmtLeft1; }
  WICcMeter* xmtRight1() const { return s_->xmtRight1; }
  WICcMeter* rcvLeft1() const { return s_->rcvLeft1; }
  WICcMeter* rcvRight1() const { return s_->rcvRight1; }
  WICcPicshow* sourceIcon1() const { return s_->sourceIcon1; }
  // The index goes straight to the array with no range check: 0 picks the first element, and the
  // caller must stay within bounds.
  WICcIndic1* gpioIn(int k) const { return s_->gpioIn[k]; }
  WICcIndic1* gpioOut(int k) const { return s_->gpioOut[k]; }
  WICcInfo1* peerInfo1() const { return s_->peerInfo1; }
  WICcInfo1* statusInfo1() const { return s_->statusInfo1; }

  // Page 2.
  WICcInfo1* peerInfo2() const { return s_->peerInfo2; }
  WICcInfo1* statusInfo2() const { return s_->statusInfo2; }
  WICcInfo1* aesInfo() const { return s_->aesInfo; }
  WICcInfo1* xmtCoding() const { return s_->xmtCoding; }
  WICcInfo1* rcvCoding() const { return s_->rcvCoding; }
  WICcInfo1* natInfo() const { return s_->natInfo; }
  WICcInfo1* serialInfo() const { return s_->serialInfo; }

  // Pages 3 to 6, by interface.
  WICcInfo1* titleInfo(int k) const { return s_->titleInfo[k]; }
  WICcInfo1* stateInfo(int k) const { return s_->stateInfo[k]; }
  WICcInfo1* addressInfo(int k) const { return s_->addressInfo[k]; }
  WICcInfo1* gatewayInfo(int k) const { return s_->gatewayInfo[k]; }
  WICcInfo1* netmaskInfo(int k) const { return s_->netmaskInfo[k]; }
  WICcInfo1* macInfo(int k) const { return s_->macInfo[k]; }
  WICcInfo1* ipv6Info(int k) const { return s_->ipv6Info[k]; }

  // Page 7.
  WICcInfo1* nameInfo() const { return s_->nameInfo; }
  WICcInfo1* versionInfo() const { return s_->versionInfo; }
  WICcInfo1* hardwareInfo() const { return s_->hardwareInfo; }
  WICcInfo1* serialNumberInfo() const { return s_->serialNumberInfo; }

  // The state the window keeps.
  QNTpicture& iconSheet() const { return s_->iconSheet; }
  bool tlClockGood() const { return s_->tlClockGood; }
  // Streams print a uint8_t as a character, so cast it to int for a readable failure message.
  uint8_t lastAesLock() const { return s_->lastAesLock; }
  int32_t receiveRate() const { return s_->receiveRate; }
  int32_t streamingIfc() const { return s_->streamingIfc; }
  bool wanVendorTestMade() const { return s_->wanVendorTestMade; }
  bool recordsValid() const { return s_->recordsValid; }

  // The clocks a test sets.
  R7status::Clock& clock() const { return s_->clock; }
  // Assigning through this reference replaces the window's callable itself. Calling an empty
  // std::function throws std::bad_function_call.
  std::function<bool()>& noServerConfigured() const { return s_->noServerConfigured; }

 private:
  // Not owned: the window must outlive its use through this reader, and copies of the reader share
  // the same window.
  R7status* s_;
};
