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
#include "app/ui/desktop/R7audio.h"
#include "app/ui/desktop/R7autodial.h"
#include "app/ui/desktop/R7browse.h"
#include "app/ui/desktop/R7connect.h"
#include "app/ui/desktop/R7editBuddy.h"
#include "app/ui/desktop/R7manualDial.h"
#include "app/ui/desktop/R7network.h"
#include "app/ui/desktop/R7networkSIP.h"
#include "app/ui/desktop/R7networkTAVIX.h"
#include "app/ui/desktop/R7networkTLnet.h"
#include "app/ui/desktop/R7networkUMTS.h"
#include "app/ui/desktop/R7networkWifi.h"
#include "app/ui/desktop/R7networkWired.h"
#include "app/ui/desktop/R7question.h"
#include "app/ui/desktop/R7setupCodec.h"
#include "app/ui/desktop/R7setupContacts.h"
#include "app/ui/desktop/R7setupParport.h"
#include "app/ui/desktop/R7setupSoftware.h"
#include "app/ui/desktop/R7ssaver.h"
#include "app/ui/desktop/R7status.h"
#include "app/ui/desktop/R7winWizard.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7win.h"
#include "widgets/WICtimer.h"

class R7menulist;
class R7popup;
class R7setupEntry;
class R7setupSystem;

// The ids of the windows (none for the volume overlay and the screen saver; 24 unused).
namespace R7windowId {
inline constexpr int32_t kDesktop = 1;
inline constexpr int32_t kStatus = 2;
inline constexpr int32_t kSetupMenu = 3;
inline constexpr int32_t kPhonebook = R7winId::kPhonebook;
inline constexpr int32_t kDisconnect = R7winId::kDisconnect;
inline constexpr int32_t kMainMenu = R7winId::kMainMenu;
inline constexpr int32_t kNetwork = 7;
inline constexpr int32_t kHistory = 8;
inline constexpr int32_t kLan = 9;
inline constexpr int32_t kWan = 10;
inline constexpr int32_t kTavixServer = 11;
inline constexpr int32_t kAudio = 12;
inline constexpr int32_t kParport = 13;
inline constexpr int32_t kSystem = R7winId::kSystemSetup;
inline constexpr int32_t kPopup = R7winId::kPopup;
inline constexpr int32_t kCodec = 16;
inline constexpr int32_t kWifi = 17;
inline constexpr int32_t kUmts = 18;
inline constexpr int32_t kSip = 19;
inline constexpr int32_t kTlnet = 20;
inline constexpr int32_t kSoftware = 21;
inline constexpr int32_t kContacts = 22;
inline constexpr int32_t kEditBuddy = 23;
inline constexpr int32_t kBrowseGroups = 25;
inline constexpr int32_t kBrowseDevices = 26;
inline constexpr int32_t kTavixGroup = 27;
inline constexpr int32_t kAccept = 28;
inline constexpr int32_t kManualDial = R7winId::kManualDial;
inline constexpr int32_t kWifiList = 30;
inline constexpr int32_t kWizard = 31;
inline constexpr int32_t kNone = 0;
}  // namespace R7windowId

class R7desktop : public R7win, public WICtimerAgent, public R7modelViews {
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

  // Neither a directory server nor a SIP registrar is set.
  bool noServerConfigured() const;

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
