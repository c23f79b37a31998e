// The windows of the front panel whose screens are still to come. Each is a window with
// its id and default control that paints its background and offers the entry points the
// desktop and the core link call, doing nothing yet; a window leaves this file when its
// screen is built, and its line of the desktop's window table then makes the real one.
// The volume overlay never takes the focus and hides itself again on its timer, so that
// a headphone key leaves the keys with the window below.
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/AESinfo.h"
#include "app/common/IfcStatus.h"
#include "app/common/WifiScanResult.h"
#include "app/ui/framework/R7win.h"
#include "widgets/QNTtlStrmMgrFile.h"
#include "widgets/WICtimer.h"

// A window without controls of its own: buttons never reach it.
class R7placeholderWin : public R7win {
 public:
  using R7win::R7win;
  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
};

// The connection quality as the status window shows it: the eight values of the sender
// in display order and the time the message arrived.
struct R7qualityRecord {
  uint32_t values[8] = {};
  uint64_t received = 0;
};

class R7status : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void setServerLight(bool /*on*/) {}
  void setCallState(int32_t /*state*/, uint32_t /*protocol*/) {}
  void showMeters(const int32_t* /*a*/, const int32_t* /*b*/) {}
  void setPeerName(const QNTastrc& /*name*/) {}
  void setNatType(uint32_t /*type*/) {}
  void setQuality(const R7qualityRecord& /*record*/, bool /*fromCodec*/) {}
  void setModeStatus(const uint32_t* /*values*/, bool /*second*/) {}
  void setDecoderLock(uint32_t /*lock*/) {}
  void setInterfaces(const IfcStatus* /*records*/) {}
  void setVersionText(const QNTastrc& /*text*/) {}
  void setParportStatus(uint32_t /*q*/, uint32_t /*p*/) {}
  void setSipRegStatus(uint32_t /*state*/) {}
  void setSerialDevice(int32_t /*state*/, const QNTastrc& /*name*/) {}
  void setAesInfo(const AESinfo& /*info*/) {}
  void setClockSync(uint32_t /*state*/) {}
  void setStreamInterface(int32_t /*index*/) {}
  void setTLstatus(bool /*othersPresent*/) {}
  void setClockState(int /*state*/) {}
  void setSerialNumber(const QNTastrc& /*serial*/) {}
};

class R7network : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
};

class R7disconn : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
};

class R7networkWired : public R7placeholderWin {
 public:
  // flag: 0 the LAN port, 1 the WAN port.
  R7networkWired(R7sysifc* sysifc, int flag) : R7placeholderWin(sysifc), port(flag) {}
  int port;
};

class R7autodial : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void refreshStatus() {}
  void rebuild() {}
};

class R7networkTAVIXsrv : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  // The texts of the device-name and the server-name entries.
  QNTastr deviceName() const { return {}; }
  QNTastr serverName() const { return {}; }
};

class R7audio : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
};

class R7setupParport : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void setStatus(uint32_t /*q*/, uint32_t /*p*/) {}
};

class R7networkSSID : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void onWifiScan(const QNTvector<WifiScanResult>& /*list*/) {}
};

class R7networkWifi : public R7placeholderWin {
 public:
  R7networkWifi(R7sysifc* sysifc, R7networkSSID* list) : R7placeholderWin(sysifc), networks(list) {}
  R7networkSSID* networks;
};

class R7networkUMTS : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
};

class R7networkSIP : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  // The text of the registrar host name entry.
  QNTastr registrar() const { return {}; }
};

class R7networkTLnet : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void setStreams(const QNTvector<QNTtlStrmMgrBase::STI>& /*list*/) {}
};

class R7setupSoftware : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void setVersions(const QNTastrc& /*a*/, const QNTastrc& /*b*/, uint32_t /*index*/) {}
};

class R7browseDevices : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void setDevices(const std::vector<QNTastr>& /*names*/) {}
};

class R7browseGroups : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void setGroups(const std::vector<QNTastr>& /*names*/) {}
};

class R7networkTAVIXgroup : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
};

class R7accept : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void setCaller(const QNTastrc& text) { caller = text; }
  QNTastr caller;
};

class R7volumeWin : public R7placeholderWin, public WICtimerAgent {
 public:
  explicit R7volumeWin(R7sysifc* sysifc) : R7placeholderWin(sysifc) { hideTimer.agent = this; }
  ~R7volumeWin() override { hideTimer.stop(); }
  // An overlay: the window below keeps the keys.
  bool setFocus(bool /*on*/) override { return false; }
  void setLevel(double value) { level = value; }
  void onTimer(WICtimer* /*timer*/) override { notify(kWicHide, this); }
  WICtimer hideTimer;
  double level = 0;
};

class R7winWizard : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void onWifiScan(const QNTvector<WifiScanResult>& /*list*/) {}
  void setStreams(const QNTvector<QNTtlStrmMgrBase::STI>& /*list*/) {}
};

class R7ssaver : public R7placeholderWin {
 public:
  R7ssaver() : R7placeholderWin(nullptr) {}
  ~R7ssaver() override { animationTimer.stop(); }
  // a: the right column's two meters, b: the left column's.
  void showMeters(const int32_t* /*a*/, const int32_t* /*b*/) {}
  void setConnected(bool on) { connected = on; }
  WICtimer animationTimer;
  bool connected = false;
};
