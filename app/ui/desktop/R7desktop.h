// The root window of the front panel: it fills the display, creates and owns every other
// window of the user interface (one table of ids and makers, in creation order, which
// is also the initial stacking from the bottom), and is the one object through which the
// front-panel poll and the core link reach the screens: keys, the headphone volume, the
// meters, the dim state, call states, the directory-server light, phonebook and WiFi
// changes. It also brings the status window back after 60 s without a key and shows its
// service page when ESC is held for 4 s. Single-threaded, on the select loop.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/WifiScanResult.h"
#include "app/ui/calls/R7autodial.h"
#include "app/ui/calls/R7browse.h"
#include "app/ui/calls/R7connect.h"
#include "app/ui/calls/R7editBuddy.h"
#include "app/ui/calls/R7manualDial.h"
#include "app/ui/calls/R7question.h"
#include "app/ui/calls/R7setupContacts.h"
#include "app/ui/calls/R7ssaver.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7win.h"
#include "app/ui/framework/R7windowIds.h"
#include "app/ui/framework/R7windowPeers.h"
#include "app/ui/setup/R7audio.h"
#include "app/ui/setup/R7network.h"
#include "app/ui/setup/R7networkSIP.h"
#include "app/ui/setup/R7networkTAVIX.h"
#include "app/ui/setup/R7networkTLnet.h"
#include "app/ui/setup/R7networkUMTS.h"
#include "app/ui/setup/R7networkWifi.h"
#include "app/ui/setup/R7networkWired.h"
#include "app/ui/setup/R7setupCodec.h"
#include "app/ui/setup/R7setupParport.h"
#include "app/ui/setup/R7setupSoftware.h"
#include "app/ui/status/R7status.h"
#include "app/ui/wizard/R7winWizard.h"
#include "widgets/WICtimer.h"

class R7menulist;
class R7popup;
class R7setupEntry;
class R7setupSystem;

class R7desktop : public R7win, public WICtimerAgent, public R7modelViews, public R7windowPeers {
 public:
  static constexpr int32_t kIdleMs = 60000;
  static constexpr int32_t kEscHoldMs = 4000;
  static constexpr int32_t kLightMs = 50000;
  static constexpr int32_t kSaverStepMs = 500;
  static constexpr int32_t kVolumeShownMs = 700;
  // The status window's service page, the last of its eight.
  static constexpr int32_t kServicePage = 7;

  // One line of the window table: the id the desktop gives the window (kNone for none)
  // and the maker, which creates it and keeps it in its member.
  struct WindowEntry {
    int32_t id;
    WICctrlBase* (*make)(R7desktop& desktop);
  };
  static const WindowEntry kWindows[];
  static const int kWindowCount;

  explicit R7desktop(R7sysifc* sysifc);
  ~R7desktop() override;

  // Marks the area for the windows above to repaint; paints nothing itself.
  void drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& area) override;
  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
  void onTimer(WICtimer* timer) override;

  // Entry points of the front-panel poll.
  void onPanelKey(int32_t code);
  void setDimmed(bool on);
  // level 0..1; a negative level keeps the bar.
  void showVolume(double level);
  void showMeters(const int32_t a[2], const int32_t b[2]);

  // Entry points of the core link.
  void onCallState(int32_t state, uint32_t protocol);
  void setServerLight(bool on, const char* reason);
  void onBuddyList();
  void onBuddyStatus();
  void setPeerName(const QNTastrc& name);
  void onWifiScan(const QNTvector<WifiScanResult>& list);
  void incomingCall(const QNTastrc& caller);
  // What the system model learns for the windows.
  void tlStreamsChanged(const QNTvector<QNTtlStrmMgrBase::STI>& list) override;
  void tlStatusChanged(bool othersPresent) override;
  void tlClockChanged(int state) override;
  void serialNumberChanged(const QNTastrc& serial) override;
  void serverSettingsChanged() override;
  void nameLineChanged(const QNTastrc& line) override;

  // What the windows ask of one another.
  void setStatusSource(uint32_t source) override;
  void setStatusStreamingIfc(int32_t index) override;
  bool noServerConfigured() const override;
  void setMenuDeviceName(const QNTastrc& name) override;
  int32_t streamingInterface() const override;
  int32_t globalRedialMode() const override;
  int32_t defaultStatusPage() const override;
  int32_t timeZoneMinutes() const override;
  bool tlInputSelected() const override;
  void setAudioTransmitMode(int mode) override;
  bool noTlReceiveStream() const override;
  std::array<int32_t, 5> codecValues() const override;
  void setCodecChannels(int32_t count) override;
  void editEntry(const Buddy& buddy) override;
  void startNewEntry() override;
  void loadEntry(const Buddy& buddy) override;
  void refillContacts() override;
  void rebuildPhonebook() override;
  void browseGroup(const QNTastrc& group) override;
  QNTastr serverGroupPassword(const QNTastrc& group) const override;

  // The topmost visible window, or null.
  WICctrlBase* topWindow() const { return topVisible(); }

  WICtimer idleTimer;
  WICtimer lightTimer;
  WICtimer escTimer;

  R7menulist* menu = nullptr;
  R7setupEntry* setupMenu = nullptr;
  R7status* status = nullptr;
  R7network* network = nullptr;
  R7connect* history = nullptr;
  R7disconn* disconnect = nullptr;
  R7networkWired* lan = nullptr;
  R7networkWired* wan = nullptr;
  R7autodial* phonebook = nullptr;
  R7manualDial* manualDial = nullptr;
  R7networkTAVIXsrv* tavixServer = nullptr;
  R7audio* audio = nullptr;
  R7setupParport* parport = nullptr;
  R7setupSystem* system = nullptr;
  R7setupCodec* codec = nullptr;
  R7networkSSID* wifiList = nullptr;
  R7networkWifi* wifi = nullptr;
  R7networkUMTS* umts = nullptr;
  R7networkSIP* sip = nullptr;
  R7networkTLnet* tlnet = nullptr;
  R7setupSoftware* software = nullptr;
  R7setupContacts* contacts = nullptr;
  R7editBuddy* editBuddy = nullptr;
  R7browseDevices* browseDevices = nullptr;
  R7browseGroups* browseGroups = nullptr;
  R7networkTAVIXgroup* tavixGroup = nullptr;
  R7accept* accept = nullptr;
  R7popup* popup = nullptr;
  R7volumeWin* volume = nullptr;
  R7winWizard* wizard = nullptr;
  R7ssaver* saver = nullptr;
  // The window on top when the screen saver came up.
  WICctrlBase* savedWindow = nullptr;

 private:
  void lightOff();
  void onIdle();
  void onEscHeld();
};
