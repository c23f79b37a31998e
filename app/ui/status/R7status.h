// The status window (id 2): what the unit is doing, on eight pages that the knob steps
// through: 0 the level meters, the audio source, eight state indicators and the four
// connection-quality meters; 1 the far side, the call status and the GPIO states; 2 the
// far side, the call status, the AES/EBU input, the coding, the NAT type and the serial
// device; 3 to 6 the LAN, WAN, Wifi/WLAN and EVDO/UMTS interfaces; 7 the device name,
// software version, hardware and serial number. Nearly everything is pushed in by the
// core link, the desktop, the system model and the setup pages; the window itself only
// computes the quality meters and the call status's time stamp. The displays keep their
// values while other windows are on top. Single-threaded, on the select loop.
#pragma once

#include <cstdint>
#include <functional>

#include "QNFTlib/picture/QNTpicture.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/AESinfo.h"
#include "app/common/IfcStatus.h"
#include "app/ui/framework/R7win.h"
#include "app/ui/status/R7qualityTracker.h"
#include "graphics/GRCfont.h"
#include "widgets/WICcIndic1.h"
#include "widgets/WICcInfo1.h"
#include "widgets/WICcLED1.h"
#include "widgets/WICcMeter.h"
#include "widgets/WICcPicshow.h"
#include "widgets/WICtimer.h"

class R7status : public R7win, public WICtimerAgent {
 public:
  static constexpr int32_t kPages = 8;
  static constexpr int32_t kInterfaces = IfcStatus::kInterfaces;
  // A lost decoder lock shows only after this long without lock.
  static constexpr int32_t kLockLossMs = 500;
  // The icon sheet's cells.
  static constexpr int32_t kCellTL = 0;
  static constexpr int32_t kCellAes = 1;
  static constexpr int32_t kCellAnalog = 2;
  // The port of the board's identification bytes.
  static constexpr uint16_t kBoardPort = 0xD000;
  // The system clock in microseconds since 1970, UTC.
  using Clock = std::function<int64_t()>;

  explicit R7status(R7sysifc* model);
  ~R7status() override;

  // Shows the system page's default status page (when one is set); always true.
  bool setFocus(bool on) override;
  // The fixed texts beside the meters and the GPIO rows.
  void drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& clip) override;
  // The window has no buttons.
  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
  // The lock timer: the receive lock is lost.
  void onTimer(WICtimer* timer) override;

  // Levels in tenths of a dB, left and right (-40 dB empty, 0 dB full).
  void setMeters(const int32_t rcv[2], const int32_t xmt[2]);
  // State and protocol of message 39.
  void setCallState(int32_t state, uint32_t protocol);
  // After the variables changed: the call status texts again, with the time the last
  // state came, when the system page's time zone is no longer the one they were written
  // under (the first state of a start can come before the zone).
  void followTimeZone();
  // A quality record of the decoder (codec, message 34) or of the far side (message 27);
  // only in a call.
  void setQuality(const R7qualityRecord& record, bool codec);
  // Mode status of message 28 (transmit) or 29 (receive).
  void setCodecMode(const uint32_t values[4], bool receive);
  void setPeerName(const QNTastrc& name);
  void setDecoderLock(uint32_t lock);
  void setServerLight(bool on);
  // Whether streams of other units are on the network.
  void setTLinput(bool present);
  // 0 no clock, 1 several clocks, 2 a good clock.
  void setTLclock(int state);
  // 0 analog, 1 TL, 2 AES/EBU, 3 TL with fail-over, 4 AES/EBU with fail-over.
  void setSource(uint32_t source);
  void setAesInfo(const AESinfo& info);
  void setGpio(uint32_t inputs, uint32_t outputs);
  void setSipStatus(int32_t code);
  void setNatType(uint32_t type);
  // Below 0: no serial device.
  void setRs232(int32_t state);

  // The four interface records of message 38.
  void setIfcStatus(const IfcStatus records[kInterfaces]);
  // Rewrites the interface texts from the stored records (nothing before the first).
  void updateNetworkTexts();
  // Highlights the title of the interface that carries the streams; a value outside
  // 0 to 3 leaves every title normal.
  void setStreamingIfc(int32_t index);
  // The version page's running software version and serial number.
  void setVersion(const QNTastrc& version) { versionInfo->setText(version); }
  void setSerialNumber(const QNTastrc& serial) { serialNumberInfo->setText(serial); }
  void setNameLine(const QNTastrc& line) { nameInfo->setText(line); }

  // The version page's hardware line of the board bytes and the panel's bytes.
  static QNTastr hardwareLine(uint8_t board, uint8_t version, uint8_t panel0, uint8_t panel1);
  // "<call-progress text>, dd-hh:mm:ss" at the local time localUs (microseconds).
  static QNTastr statusText(int32_t state, int64_t localUs);
  // The AES input text of a report.
  static const char* aesText(const AESinfo& info);

 private:
  // Reads and sets the fields in the tests.
  friend class R7statusTestReader;

  // The status time's clock: the system clock unless a test sets another.
  Clock clock;
  // Whether neither a directory server nor a SIP registrar is set: the desktop's answer
  // unless a test sets another.
  std::function<bool()> noServerConfigured;

  // Page 0.
  WICcMeter* xmtLeft = nullptr;
  WICcMeter* xmtRight = nullptr;
  WICcMeter* rcvLeft = nullptr;
  WICcMeter* rcvRight = nullptr;
  WICcPicshow* sourceIcon = nullptr;
  WICcIndic1* connectIndicator = nullptr;
  WICcIndic1* lanIndicator = nullptr;
  WICcIndic1* wanIndicator = nullptr;
  WICcIndic1* serverIndicator = nullptr;
  WICcIndic1* sipIndicator = nullptr;
  WICcIndic1* lockIndicator = nullptr;
  WICcIndic1* tlIndicator = nullptr;
  WICcLED1* clockLed = nullptr;
  WICcMeter* farBuffer = nullptr;
  WICcMeter* xmtQuality = nullptr;
  WICcMeter* rcvBuffer = nullptr;
  WICcMeter* rcvQuality = nullptr;
  QualityTracker codecQuality;
  QualityTracker telephonyQuality;
  WICtimer lockTimer;

  // Page 1.
  WICcMeter* xmtLeft1 = nullptr;
  WICcMeter* xmtRight1 = nullptr;
  WICcMeter* rcvLeft1 = nullptr;
  WICcMeter* rcvRight1 = nullptr;
  WICcPicshow* sourceIcon1 = nullptr;
  WICcIndic1* gpioIn[8] = {};
  WICcIndic1* gpioOut[8] = {};
  WICcInfo1* peerInfo1 = nullptr;
  WICcInfo1* statusInfo1 = nullptr;

  // Page 2.
  WICcInfo1* peerInfo2 = nullptr;
  WICcInfo1* statusInfo2 = nullptr;
  // Null without AES/EBU hardware.
  WICcInfo1* aesInfo = nullptr;
  WICcInfo1* xmtCoding = nullptr;
  WICcInfo1* rcvCoding = nullptr;
  WICcInfo1* natInfo = nullptr;
  WICcInfo1* serialInfo = nullptr;

  // Pages 3 to 6, by interface.
  WICcInfo1* titleInfo[kInterfaces] = {};
  WICcInfo1* stateInfo[kInterfaces] = {};
  WICcInfo1* addressInfo[kInterfaces] = {};
  WICcInfo1* gatewayInfo[kInterfaces] = {};
  WICcInfo1* netmaskInfo[kInterfaces] = {};
  WICcInfo1* macInfo[kInterfaces] = {};
  WICcInfo1* ipv6Info[kInterfaces] = {};

  // Page 7: the name is written by the directory-server page, the version by the core
  // link, the serial number by the system model.
  WICcInfo1* nameInfo = nullptr;
  WICcInfo1* versionInfo = nullptr;
  WICcInfo1* hardwareInfo = nullptr;
  WICcInfo1* serialNumberInfo = nullptr;

  // The icon sheet's picture, which both source icons show cells of.
  QNTpicture iconSheet;
  bool tlClockGood = false;
  bool aesSource = false;
  uint8_t lastAesLock = 0;
  uint32_t lastAesLockChanges = 0;
  int32_t lastSipStatus = -1;
  // Word w6 of the last decoder quality record in a call.
  int32_t receiveRate = 0;
  bool ipv6Shown = false;
  // The highlighted title, -1 for none.
  int32_t streamingIfc = -1;
  bool wanVendorTestMade = false;
  // The last call state, the clock when it came and the zone its texts were written
  // under; no state yet: -1.
  int32_t statusState = -1;
  int64_t statusStateUs = 0;
  int32_t statusZoneMinutes = 0;
  IfcStatus interfaces[kInterfaces];
  bool recordsValid = false;

  // The system page's time zone in minutes, 0 without the page.
  int32_t timeZoneMinutes() const;
  // The two call status texts of the last state under the zone now.
  void writeStatusTexts();
  void buildOverview();
  void buildCallStatus();
  void buildCodecPage();
  void buildInterfacePages();
  void buildVersionPage();
  // Closes the page being built.
  void closePage(Controls& page);
  // A level or quality meter of the common look, an owned child at (x, y).
  WICcMeter* newMeter(Controls& page, int32_t x, int32_t y, int32_t w);
  // A labelled indicator of the common look.
  WICcIndic1* newIndicator(Controls& page, const char* label, const GRCrect& area);
  // An info of the common look; symbol may be null.
  WICcInfo1* newInfo(Controls& page, const char* symbol, const GRCrect& area, const char* text,
                     const GRCfont& font);
  // The icon of a page, showing the analog input.
  WICcPicshow* newIcon(Controls& page);
  // The clock LED shows the AES lock (AES source) or the TL clock.
  void showClockSource();
  void setQualityMeters(WICcMeter* buffer, WICcMeter* quality, double b, double q);
  // The first IPv6 address of the host's interface, as text.
  static QNTastr ip6Text(const char* interfaceName);
  void checkWanVendor();

  GRCfont font_;
  GRCfont monoFont_;
  GRCfont smallFont_;
};
