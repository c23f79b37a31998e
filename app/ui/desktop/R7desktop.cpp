/*
 * Creates the windows of the user interface from one table and passes events from the panel, the
 * core link and the model to the window concerned. The constructor registers the desktop as peers
 * and views of the model before it runs the table, so calls can arrive while some window members
 * are still null; the accessors that may be used that early check for it and return a default.
 * Three timers share onTimer(): one returns to the status window, one detects a held ESC and one
 * lets the server light expire. What is on top of the stack decides several actions, so
 * topVisible() is asked at the moment of each event.
 */
#include "app/ui/desktop/R7desktop.h"

#include "QNFTlib/print/QNTmanipulators.h"
#include "app/common/CallStatus.h"
#include "app/common/IPClogger.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/menus/R7menulist.h"
#include "app/ui/menus/R7setupEntry.h"
#include "graphics/GRCdisplay.h"
#include "widgets/WICcMultiText1sv.h"

namespace {

constexpr int32_t kEscPressed = 15;
// A key's release arrives as its press code plus kWicReleaseKey.
constexpr int32_t kEscReleased = kEscPressed + kWicReleaseKey;

// The maker of a window that takes the system model alone, kept in its member.
template <class Window, Window* R7desktop::*member>
WICctrlBase* make(R7desktop& d) {
  d.*member = new Window(d.sysifc);
  return d.*member;
}

WICctrlBase* makeMenu(R7desktop& d) {
  d.menu = new R7menulist(d.sysifc);
  // The main menu falls back to the status window, while a page such as the contacts falls back to
  // the main menu.
  d.menu->defaultId = R7windowId::kStatus;
  return d.menu;
}

template <R7networkWired* R7desktop::*member, int port>
WICctrlBase* makeWired(R7desktop& d) {
  // The table makes port 0 the LAN window and port 1 the WAN window from the same class.
  d.*member = new R7networkWired(d.sysifc, port);
  return d.*member;
}

WICctrlBase* makeWifi(R7desktop& d) {
  // Takes the network list window by pointer, so kWifiList has to stand before kWifi in the table;
  // the other way round a null pointer would be passed.
  d.wifi = new R7networkWifi(d.sysifc, d.wifiList);
  return d.wifi;
}

WICctrlBase* makePopup(R7desktop& d) {
  d.popup = new R7popup(d.sysifc, &d);
  // The model gets the popup as soon as it exists, before the remaining rows of the table are
  // made.
  d.sysifc->popup = d.popup;
  return d.popup;
}

WICctrlBase* makeSaver(R7desktop& d) {
  d.saver = new R7ssaver();
  return d.saver;
}

}  // namespace

// Creation order, which is also the stacking order from the bottom.
const R7desktop::WindowEntry R7desktop::kWindows[] = {
    {R7windowId::kMainMenu, makeMenu},
    {R7windowId::kSetupMenu, make<R7setupEntry, &R7desktop::setupMenu>},
    {R7windowId::kStatus, make<R7status, &R7desktop::status>},
    {R7windowId::kNetwork, make<R7network, &R7desktop::network>},
    {R7windowId::kHistory, make<R7connect, &R7desktop::history>},
    {R7windowId::kDisconnect, make<R7disconn, &R7desktop::disconnect>},
    {R7windowId::kLan, makeWired<&R7desktop::lan, 0>},
    {R7windowId::kWan, makeWired<&R7desktop::wan, 1>},
    {R7windowId::kPhonebook, make<R7autodial, &R7desktop::phonebook>},
    {R7windowId::kManualDial, make<R7manualDial, &R7desktop::manualDial>},
    {R7windowId::kTavixServer, make<R7networkTAVIXsrv, &R7desktop::tavixServer>},
    {R7windowId::kAudio, make<R7audio, &R7desktop::audio>},
    {R7windowId::kParport, make<R7setupParport, &R7desktop::parport>},
    {R7windowId::kSystem, make<R7setupSystem, &R7desktop::system>},
    {R7windowId::kCodec, make<R7setupCodec, &R7desktop::codec>},
    {R7windowId::kWifiList, make<R7networkSSID, &R7desktop::wifiList>},
    {R7windowId::kWifi, makeWifi},
    {R7windowId::kUmts, make<R7networkUMTS, &R7desktop::umts>},
    {R7windowId::kSip, make<R7networkSIP, &R7desktop::sip>},
    {R7windowId::kTlnet, make<R7networkTLnet, &R7desktop::tlnet>},
    {R7windowId::kSoftware, make<R7setupSoftware, &R7desktop::software>},
    {R7windowId::kContacts, make<R7setupContacts, &R7desktop::contacts>},
    {R7windowId::kEditBuddy, make<R7editBuddy, &R7desktop::editBuddy>},
    {R7windowId::kBrowseDevices, make<R7browseDevices, &R7desktop::browseDevices>},
    {R7windowId::kBrowseGroups, make<R7browseGroups, &R7desktop::browseGroups>},
    {R7windowId::kTavixGroup, make<R7networkTAVIXgroup, &R7desktop::tavixGroup>},
    {R7windowId::kAccept, make<R7accept, &R7desktop::accept>},
    {R7windowId::kPopup, makePopup},
    {R7windowId::kNone, make<R7volumeWin, &R7desktop::volume>},
    {R7windowId::kWizard, make<R7winWizard, &R7desktop::wizard>},
    {R7windowId::kNone, makeSaver},
};
const int R7desktop::kWindowCount = static_cast<int>(sizeof(kWindows) / sizeof(kWindows[0]));

R7desktop::R7desktop(R7sysifc* model) : R7win(model) {
  idleTimer.agent = this;
  lightTimer.agent = this;
  escTimer.agent = this;
  setSize({kScreenWidth, kScreenHeight});
  notify(kWicChanged, this);
  id = R7windowId::kDesktop;
  // Both are set before the loop so that a window can reach the desktop through the model from its
  // own constructor.
  sysifc->peers = this;
  sysifc->views = this;
  for (const WindowEntry& entry : kWindows) {
    WICctrlBase* window = entry.make(*this);
    // The volume overlay and the screen saver have kNone in the table and keep whatever id they
    // have.
    if (entry.id != R7windowId::kNone) window->id = entry.id;
    // The popup and the volume overlay keep their own size, 200 by 25 for the overlay; the others
    // fill the display.
    if (window != popup && window != volume) window->setSize({kScreenWidth, kScreenHeight});
    add(window, true, true);
  }
  // The windows made last lie on top, so the menu, made first, has to be raised to be the one
  // shown at the start.
  menu->notify(kWicRaise, menu);
  idleTimer.start(kIdleMs);
  history->reloadList();
}

R7desktop::~R7desktop() {
  // The timers name this object as their agent and must not fire into it once it is gone.
  idleTimer.stop();
  lightTimer.stop();
  escTimer.stop();
}

void R7desktop::drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& area) {
  // The area is relative to this window; adding the origin gives the display coordinates the dirty
  // region works with.
  display.dirty().add(GRCrect(area.x + origin.x, area.y + origin.y, area.w, area.h));
}

void R7desktop::onTimer(WICtimer* timer) {
  if (timer == &idleTimer) {
    onIdle();
  } else if (timer == &escTimer) {
    onEscHeld();
  } else if (timer == &lightTimer) {
    lightOff();
  }
}

// Delivers the code in two passes, the second argument telling them apart. Between them an ESC
// press starts the 4 s hold time and an ESC release cancels it, so a shorter press never reaches
// onEscHeld().
void R7desktop::onPanelKey(int32_t code) {
  WICkeyMsg message(code);
  onKey(message, false);
  if (code == kEscPressed) escTimer.start(kEscHoldMs);
  if (code == kEscReleased) escTimer.stop();
  onKey(message, true);
  // Asked after the delivery, because the key itself may have brought another window up. A key
  // that leaves the status window thus starts the 60 s for the new one.
  const WICctrlBase* top = topVisible();
  if (top != status && top != popup) idleTimer.start(kIdleMs);
}

// The status window, popup, wizard and screen saver are left alone. The timer is not started again
// here; the next key on another window or the end of dimming does that.
void R7desktop::onIdle() {
  const WICctrlBase* top = topVisible();
  if (top == status || top == popup || top == wizard || top == saver) return;
  activate(status);
}

void R7desktop::onEscHeld() {
  activate(status);
  status->showPage(kServicePage);
  status->updateScrollbar();
}

void R7desktop::setServerLight(bool on, const char* reason) {
  // Read before the timer is started below, since afterwards it would be true in any case.
  const bool wasRunning = lightTimer.isScheduled();
  if (!on) {
    lightOff();
    if (wasRunning)
      *sysifc->logger << QNmLock << "TAVIX-light is "
                      << "off"
                      << ": " << reason << QNmEnd;
    return;
  }
  // Each report that the server is there extends the light by 50 s; when none follows, the timer
  // calls lightOff(). Only a report that finds the timer idle is logged, so regular repeats do not
  // fill the log.
  lightTimer.start(kLightMs);
  status->setServerLight(true);
  if (!wasRunning)
    *sysifc->logger << QNmLock << "TAVIX-light is "
                    << "on"
                    << ": " << reason << QNmEnd;
}

void R7desktop::lightOff() {
  status->setServerLight(false);
  // Without the server the buddies count as offline. They are marked before the phonebook is
  // refreshed, so that it shows the new state.
  sysifc->buddies.markAllOffline();
  phonebook->refreshStatus();
}

void R7desktop::setDimmed(bool on) {
  // The dim state is not stored but read from the stack: a call that matches whether the saver is
  // on top changes nothing.
  if (on == (topVisible() == saver)) return;
  if (on) {
    saver->run(true);
    // Has to be read before the saver is activated, or it would name the saver itself and the end
    // of dimming could not restore the earlier window.
    savedWindow = topVisible();
    activate(saver);
  } else {
    saver->run(false);
    activate(savedWindow);
    // The idle time may have run out unnoticed behind the saver, as onIdle() ignores it there; the
    // restored window gets a full 60 s.
    idleTimer.start(kIdleMs);
  }
}

void R7desktop::showVolume(double level) {
  // The bar is updated before the overlay comes up, so it does not appear with the previous level.
  volume->show(level);
  activate(volume);
}

void R7desktop::showMeters(const int32_t a[2], const int32_t b[2]) {
  // Levels go to one receiver only: the status window while it is on top, otherwise the saver,
  // even when that is hidden.
  if (topVisible() == status) {
    status->setMeters(a, b);
  } else {
    saver->setLevels(a, b);
  }
}

// The status window gets each state, but the saver reacts only to connected and idle; the states
// between leave its layout as it is.
void R7desktop::onCallState(int32_t state, uint32_t protocol) {
  status->setCallState(state, protocol);
  if (state == QNNcallState::kConnected && !saver->connected) saver->setConnected(true);
  if (state == QNNcallState::kIdle && saver->connected) saver->setConnected(false);
}

void R7desktop::onBuddyList() {
  // A changed list affects both views of the phonebook, whereas a changed online status, below,
  // concerns the phonebook window alone.
  contacts->refill();
  phonebook->rebuild();
}

void R7desktop::onBuddyStatus() { phonebook->refreshStatus(); }

void R7desktop::setPeerName(const QNTastrc& name) {
  sysifc->setPeerName(name);
  status->setPeerName(name);
}

void R7desktop::onWifiScan(const QNTvector<WifiScanResult>& list) {
  wifiList->setNetworks(list);
  wizard->setNetworks(list);
}

void R7desktop::incomingCall(const QNTastrc& caller) {
  // The name is set first, so the window comes up with the new caller.
  accept->caller = caller;
  activate(accept);
}

void R7desktop::tlStreamsChanged(const QNTvector<QNTtlStrmMgrBase::STI>& list) {
  tlnet->setStreams(list);
  wizard->setStreams(list);
}

void R7desktop::tlStatusChanged(bool othersPresent) { status->setTLinput(othersPresent); }

void R7desktop::tlClockChanged(int state) { status->setTLclock(state); }

void R7desktop::serialNumberChanged(const QNTastrc& serial) { status->setSerialNumber(serial); }

// Both can come while the windows are made, before the status window is there.
void R7desktop::serverSettingsChanged() {
  if (status != nullptr) status->updateNetworkTexts();
}

void R7desktop::nameLineChanged(const QNTastrc& line) {
  if (status != nullptr) status->setNameLine(line);
}

bool R7desktop::noServerConfigured() const {
  // Unlike the accessors below it reads both windows without a check, so it may be called only
  // after the table has made them. True needs both the server name and the SIP registrar to be
  // empty.
  return tavixServer->serverName().isEmpty() && sip->registrar().isEmpty();
}

void R7desktop::setStatusSource(uint32_t source) {
  if (status != nullptr) status->setSource(source);
}

void R7desktop::setStatusStreamingIfc(int32_t index) {
  if (status != nullptr) status->setStreamingIfc(index);
}

void R7desktop::setMenuDeviceName(const QNTastrc& name) {
  if (menu != nullptr) menu->setDeviceName(name);
}

int32_t R7desktop::streamingInterface() const {
  return setupMenu != nullptr ? setupMenu->interfaceSelector->selection() : 0;
}

int32_t R7desktop::globalRedialMode() const {
  // The missing window gives -1 here, not the 0 of the neighbouring getters, so the caller can
  // tell it from selection 0.
  return system != nullptr ? system->redialMode->selection() : -1;
}

int32_t R7desktop::defaultStatusPage() const {
  return system != nullptr ? system->defaultStatusPage->selection() : 0;
}

int32_t R7desktop::timeZoneMinutes() const {
  return system != nullptr ? system->timeZone->selectedValue() : 0;
}

bool R7desktop::tlInputSelected() const { return audio != nullptr && audio->isTLinputSelected(); }

void R7desktop::setAudioTransmitMode(int mode) {
  if (audio != nullptr) audio->setTransmitMode(mode);
}

bool R7desktop::noTlReceiveStream() const {
  // No window counts as no stream, so the early answer is true.
  return tlnet == nullptr || tlnet->receiveList->get() == 0;
}

std::array<int32_t, 5> R7desktop::codecValues() const {
  // Five zeros until the codec window exists; otherwise encoding mode, lowest and highest bit
  // rate, lowest and highest buffering, in that order.
  return codec != nullptr ? codec->currentValues() : std::array<int32_t, 5>{};
}

void R7desktop::setCodecChannels(int32_t count) {
  if (codec != nullptr) codec->setChannels(count);
}

void R7desktop::editEntry(const Buddy& buddy) {
  if (editBuddy != nullptr) editBuddy->edit(buddy);
}

void R7desktop::startNewEntry() {
  if (editBuddy != nullptr) editBuddy->startNew();
}

void R7desktop::loadEntry(const Buddy& buddy) {
  if (editBuddy != nullptr) editBuddy->load(buddy);
}

void R7desktop::refillContacts() {
  if (contacts != nullptr) contacts->refill();
}

void R7desktop::rebuildPhonebook() {
  if (phonebook != nullptr) phonebook->rebuild();
}

void R7desktop::browseGroup(const QNTastrc& group) {
  if (browseDevices != nullptr) browseDevices->setGroup(group);
}

QNTastr R7desktop::serverGroupPassword(const QNTastrc& group) const {
  // The password is handed out only for the group set in the server window; another group, or a
  // call before that window exists, gets an empty string.
  if (tavixServer != nullptr && group.compare(tavixServer->groupName(), false) == 0)
    return tavixServer->groupPassword();
  return {};
}
