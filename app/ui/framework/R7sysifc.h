// The one object through which the windows of the front panel's user interface reach
// the rest of the system: the process's system variables and three of its own, the
// phonebook and the call history, the coding profiles, the built-in fonts, the TL stream
// list and the TL clock (both refreshed every 2 s), the last call state and the far
// side's name, and one sender for every core message a window can trigger. Each sender
// does nothing without a core link. What the model learns for other windows (the TL
// streams, the clock state, the serial number) goes to its views.
// Single-threaded: it lives on the user interface's select loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "QNFTlib/sysvar/QNTsvarUlong.h"
#include "QNFTlib/tessline/QNTtlClockQuery.h"
#include "app/common/BuddyList.h"
#include "app/common/CallHistoryBase.h"
#include "app/common/CallStatus.h"
#include "app/common/CodingProfiles.h"
#include "app/common/LogBudget.h"
#include "graphics/GRCfont.h"
#include "widgets/GRCfontlibM.h"
#include "widgets/QNTtlStrmMgrFile.h"
#include "widgets/WICtimer.h"

class Buddy;
class CHfrontpanelR7;
class IPClogger;
class QNTselFDSET;
class QNTudpClient;
class QNTudpcommMsg;
class R7windowPeers;
class R7popup;
struct CodingProfile;

// What the model hands on to the windows that show it; the desktop implements it.
class R7modelViews {
 public:
  // The TL stream list sorted by number, for the TL network page and the wizard.
  virtual void tlStreamsChanged(const QNTvector<QNTtlStrmMgrBase::STI>& list) = 0;
  // Whether streams of other units are on the network, for the status window.
  virtual void tlStatusChanged(bool othersPresent) = 0;
  // 0 no clock, 1 several clocks, 2 a good clock, for the status window.
  virtual void tlClockChanged(int state) = 0;
  // The unit's serial number, for the status window.
  virtual void serialNumberChanged(const QNTastrc& serial) = 0;
  // The directory server or the SIP registrar changed: the status window writes its
  // interface lines again, whose texts tell whether a server is set.
  virtual void serverSettingsChanged() = 0;
  // The status window's "Name" line (device name "@" group) changed.
  virtual void nameLineChanged(const QNTastrc& line) = 0;

 protected:
  ~R7modelViews() = default;
};

class R7sysifc : public WICtimer, public QNTsvarfString::Agent {
 public:
  // The model's timer: the first expiry after 3 s, then every 2 s.
  static constexpr int32_t kFirstRefreshMs = 3000;
  static constexpr int32_t kRefreshMs = 2000;
  // A registration answer later than this after the request is not reported.
  static constexpr uint64_t kRegisterWindowUs = 2'999'999;
  // clockState before the first poll.
  static constexpr int32_t kClockUnknown = -1000;
  // The stream list's file under the unit root.
  static constexpr const char* kTlStreamsPath = "/tmp/tlstreams";

  // A clock in microseconds for the registration time.
  using Clock = std::function<uint64_t()>;

  R7sysifc(IPClogger* logger, bool aesHardware, CHfrontpanelR7* panel);
  ~R7sysifc() override;
  R7sysifc(const R7sysifc&) = delete;
  R7sysifc& operator=(const R7sysifc&) = delete;

  // The timer: refreshes the TL streams, polls the TL clock, restarts with 2 s.
  void onTimer(uint64_t now) override;
  // The serial number's agent: the new value goes to the views.
  void onSvarSet(QNTsvarfString* variable, QNTastr* value) override;

  // A built-in font; an empty font for an unknown name.
  GRCfont font(const char* name) const;

  // Senders.
  // Message 15 with every queued variable: their number; nothing sent for 0.
  int sendChangedVariables();
  // Message 15 with a profile's variables: the profile, or null for an unknown index.
  const CodingProfile* sendProfile(int profile, int32_t channels);
  void call(const Buddy& buddy);
  void answerCall(bool accept);
  void hangUp();
  void sendBuddyList();
  void browseGroups(const QNTastrc& pattern);
  void browseDevices(const QNTastrc& pattern, const QNTastrc& group, const QNTastrc& password);
  void createGroup(const QNTastrc& name, const QNTastrc& password, const QNTastrc& adminPassword);
  void restartInterface(uint32_t index);
  void registerAtServer();
  void requestFactoryDefaults();
  void requestReboot(bool flag);
  void sipReregister();
  // A message built whole by a window (the wizard's one message 15 with every answer),
  // copied into the link's transmit buffer and sent to the core; false without a link or
  // when the send fails.
  bool sendToCore(const QNTudpcommMsg& message);

  // Phonebook operations: 0 or a buddy error code; on an error nothing is sent.
  int addBuddy(Buddy& buddy);
  int updateBuddy(const Buddy& buddy);
  // -1 when no entry has the id.
  int removeBuddy(int32_t id);
  // The body of message 25; a list that does not decode leaves the phonebook as it was.
  int decodeBuddyList(QNTudpcommMsg& message);
  // The body of message 6: the statuses of the listed buddies, every other one 0. The
  // entries it refuses make one line, with their count, within the refusal budget
  // (whose count line the loop's timer tells, when there is a loop).
  void applyBuddyStatus(QNTudpcommMsg& message) {
    applyBuddyStatus(message, static_cast<int64_t>(clock()), nullptr);
  }
  void applyBuddyStatus(QNTudpcommMsg& message, int64_t now, QNTselFDSET* loop);

  // The body of message 15; a failing item is logged.
  int decodeVariables(QNTudpcommMsg& message);
  // Message 14: "Unit successfully registered" when a request is pending and recent.
  void onRegistered();
  void setPeerName(const QNTastrc& name) { peerName = name; }
  void setTLrcvStream(int32_t number);
  void setTLxmtStream(int32_t number);
  void refreshTLstreams();

  // A browse pattern as sent: "*" appended unless it ends in '%' or '*'.
  static QNTastr browsePattern(const QNTastrc& pattern);

  // The directory-server page's hand-offs to the status window through the views: a
  // changed server setting, and the device name and group that make its "Name" line.
  void serverSettingsChanged();
  void setNameLine(const QNTastrc& device, const QNTastrc& group);

  IPClogger* logger;
  // The lines about refused parts of messages from outside: a few a second.
  LogBudget refusals;
  GRCfontlibM fonts;
  R7popup* popup = nullptr;
  BuddyList buddies;
  QNTsvarManager variables;
  QNTudpClient* coreLink = nullptr;
  CodingProfiles profiles;
  CallHistoryBase history;
  // What the windows ask of one another, given by the desktop; null without one.
  R7windowPeers* peers = nullptr;
  R7modelViews* views = nullptr;
  uint64_t registerTime = 0;
  int32_t callState = QNNcallState::kIdle;
  QNTastr peerName;
  // The status window's "Name" line: device name "@" group, as the directory-server page
  // last set them.
  QNTastr nameLine;
  QNTtlStrmMgrFile tlStreams;
  uint8_t tlStatus = 0;
  QNTvector<QNTtlStrmMgrBase::STI> tlStreamList;
  QNTtlClockQuery tlClock;
  int32_t clockState = kClockUnknown;
  QNTsvarSlong setupDone;
  QNTsvarString serialNumber;
  bool aesHardware;
  CHfrontpanelR7* panel;
  QNTsvarUlong headphoneSource;
  // The registration clock: QNFtickUs unless a test sets another.
  Clock clock;

 private:
  // The transmit message of the link with its code, or null without a link.
  QNTudpcommMsg* begin(uint32_t code);
  void send(QNTudpcommMsg& message, int destination);
  void logLine(const std::string& text);
};
