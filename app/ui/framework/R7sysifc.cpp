/*
 * Turns the windows' requests into messages on the core link, and passes what comes in on to the
 * phonebook, the variables, the popup and the views. A sender gets a message with its code from
 * begin(), appends its fields in order and hands it to send(); begin() gives null without a link,
 * and that check is what lets send() use coreLink untested. Changes to the phonebook go into the
 * list first and are sent after it has accepted them. The timer polls the TL streams and the TL
 * clock and starts itself again. Logger, popup, views and link may be null and are tested before
 * use.
 */
#include "app/ui/framework/R7sysifc.h"

#include <arpa/inet.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/Buddy.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7popup.h"
#include "platform/board/Board.h"
#include "widgets/GRCuiFonts.h"

namespace {

constexpr const char* kNoInputText = "No Input";
constexpr const char* kUnavailableText = "Unavailable";
constexpr const char* kRegisteredText = "Unit successfully registered";
// What the browse messages carry after their texts.
constexpr uint32_t kBrowseAll = 0xFFFFFFFFu;

// Default for the clock member, so registerAtServer() and onRegistered() measure on one time base
// that can be exchanged as a whole.
uint64_t tickClock() { return static_cast<uint64_t>(QNFtickUs()); }

// Expects host byte order: htonl() turns the address into the network order inet_ntop() reads, so
// the most significant byte is printed first.
std::string dotted(uint32_t address) {
  in_addr a{};
  a.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

}  // namespace

// The refusals callback captures this and ends in logLine(), which reads logger. That works
// because logger is declared before refusals and so is set first.
R7sysifc::R7sysifc(IPClogger* log, bool aes, CHfrontpanelR7* frontPanel)
    : logger(log),
      refusals([this](int, const std::string& text) { logLine(text); }, 1, "",
               " more lines of refused message entries not logged"),
      tlStreams(kTlStreamsPath),
      setupDone(QNNsysvar::kWizardState, nullptr),
      serialNumber(QNNsysvar::SERIALNUM, nullptr),
      aesHardware(aes),
      panel(frontPanel),
      headphoneSource(QNNsysvar::kHeadphoneOutput, nullptr),
      clock(tickClock) {
  // history gets the address of the buddies member. decodeBuddyList() assigns new contents into
  // that same object, so the address stays valid.
  history.setPhonebook(&buddies);
  fonts.setTable(grcUiFontTable());
  tlStreams.setTexts(kNoInputText, kUnavailableText);
  (void)tlClock.open();
  setupDone.attach(&variables, QNNsysvar::kWizardState, nullptr);
  serialNumber.attach(&variables, QNNsysvar::SERIALNUM, nullptr);
  headphoneSource.attach(&variables, QNNsysvar::kHeadphoneOutput, nullptr);
  serialNumber.setAgent(this);
  // Started last, when the members onTimer() uses are set up. This call gives only the first
  // interval; onTimer() sets the following ones.
  start(kFirstRefreshMs);
}

// Stops the timer while the members onTimer() works on still exist; they are destroyed after this
// body.
R7sysifc::~R7sysifc() { stop(); }

GRCfont R7sysifc::font(const char* name) const {
  GRCfont f;
  f.setData(name != nullptr ? fonts.findByName(name) : nullptr);
  return f;
}

void R7sysifc::logLine(const std::string& text) {
  if (logger != nullptr) logger->logLine(1, text);
}

// Senders

QNTudpcommMsg* R7sysifc::begin(uint32_t code) {
  // Tested before newMsg() touches the link. The code goes in first, so whatever a sender appends
  // follows it. The message is the object the link handed out by reference, so a sender must not
  // delete it.
  if (coreLink == nullptr) return nullptr;
  QNTudpcommMsg& message = coreLink->newMsg();
  message.putU32(code);
  return &message;
}

// Needs a non-null coreLink; callers get here only with a message from begin(), which has tested
// it.
void R7sysifc::send(QNTudpcommMsg& message, int destination) {
  // A failed send is the link's business: the senders report nothing.
  (void)coreLink->sendMsg(message, destination);
}

int R7sysifc::sendChangedVariables() {
  // An empty queue returns before a message is begun. As the link is tested here too, begin()
  // cannot return null below.
  if (coreLink == nullptr || variables.changedCount() == 0) return 0;
  QNTudpcommMsg* message = begin(ipd_core_sysvarUpdate);
  const int n = variables.encodeChanged(*message, true);
  // When nothing was encoded, the begun message is not sent and n goes back to the caller as it
  // is.
  if (n > 0) send(*message, QNNclientType::kCore);
  return n;
}

// The result tells about the index, not about the sending: a known profile is returned even when
// there is no link, and null means the index has no profile.
const CodingProfile* R7sysifc::sendProfile(int profile, int32_t channels) {
  const CodingProfile* chosen = profiles.at(profile);
  if (chosen == nullptr) return nullptr;
  QNTudpcommMsg* message = begin(ipd_core_sysvarUpdate);
  if (message == nullptr) return chosen;
  CodingProfiles::encodeVars(*chosen, channels, *message);
  send(*message, QNNclientType::kCore);
  return chosen;
}

void R7sysifc::call(const Buddy& buddy) {
  QNTudpcommMsg* message = begin(ipd_core_call);
  if (message == nullptr) return;
  // The first word selects the action within ipd_core_call: 0 places a call and is followed by the
  // URI, 1 accepts, 2 declines and 3 hangs up. answerCall() and hangUp() send the word alone.
  message->putU32(0).putAstr(buddy.uri());
  send(*message, QNNclientType::kCore);
}

void R7sysifc::answerCall(bool accept) {
  QNTudpcommMsg* message = begin(ipd_core_call);
  if (message == nullptr) return;
  message->putU32(accept ? 1 : 2);
  send(*message, QNNclientType::kCore);
}

void R7sysifc::hangUp() {
  QNTudpcommMsg* message = begin(ipd_core_call);
  if (message == nullptr) return;
  message->putU32(3);
  send(*message, QNNclientType::kCore);
}

void R7sysifc::sendBuddyList() {
  QNTudpcommMsg* message = begin(ipd_core_buddyList);
  if (message == nullptr) return;
  buddies.encode(*message);
  send(*message, QNNclientType::kCore);
}

QNTastr R7sysifc::browsePattern(const QNTastrc& pattern) {
  QNTastr sent(pattern);
  const int n = sent.length();
  // An empty pattern becomes "*", "Stu" becomes "Stu*", and "Stu%" stays as it is. The length is
  // tested first because text()[n - 1] would read before the text for n = 0.
  if (n == 0 || (sent.text()[n - 1] != '%' && sent.text()[n - 1] != '*')) sent += "*";
  return sent;
}

void R7sysifc::browseGroups(const QNTastrc& pattern) {
  QNTudpcommMsg* message = begin(ipd_tel_groupListQuery);
  if (message == nullptr) return;
  message->putAstr(browsePattern(pattern)).putU32(kBrowseAll);
  send(*message, QNNclientType::kTelephony);
}

void R7sysifc::browseDevices(const QNTastrc& pattern, const QNTastrc& group,
                             const QNTastrc& password) {
  QNTudpcommMsg* message = begin(ipd_tel_browseDevices);
  if (message == nullptr) return;
  // Only the device pattern gets the wildcard; group and password are sent as given.
  message->putAstr(browsePattern(pattern))
      .putString(group.text())
      .putString(password.text())
      .putU32(kBrowseAll);
  send(*message, QNNclientType::kTelephony);
}

void R7sysifc::createGroup(const QNTastrc& name, const QNTastrc& password,
                           const QNTastrc& adminPassword) {
  QNTudpcommMsg* message = begin(ipd_tel_createGroup);
  if (message == nullptr) return;
  // The three parameters have the same type, so the compiler does not notice a swapped pair; the
  // order here is name, password, administrator password.
  message->putString(name.text()).putString(password.text()).putString(adminPassword.text());
  send(*message, QNNclientType::kTelephony);
}

// Unlike the senders built on begin(), this one puts no code in, so the payload must already start
// with it. A result of 0 from the link counts as success.
bool R7sysifc::sendToCore(const QNTudpcommMsg& message) {
  if (coreLink == nullptr) return false;
  QNTudpcommMsg& out = coreLink->newMsg();
  out.copyPayload(message);
  return coreLink->sendMsg(out, QNNclientType::kCore) == 0;
}

void R7sysifc::restartInterface(uint32_t index) {
  QNTudpcommMsg* message = begin(ipd_net_reconfigure);
  if (message == nullptr) return;
  message->putU32(index);
  send(*message, QNNclientType::kNetkeeper);
}

void R7sysifc::registerAtServer() {
  QNTudpcommMsg* message = begin(ipd_stor_registerRequest);
  if (message == nullptr) return;
  // Set only once begin() has found a link, so a request that could not be made never counts as
  // pending. onRegistered() reads 0 as "nothing pending".
  registerTime = clock();
  send(*message, QNNclientType::kStorage);
}

void R7sysifc::requestFactoryDefaults() {
  QNTudpcommMsg* message = begin(ipd_stor_factoryDefaults);
  if (message == nullptr) return;
  send(*message, QNNclientType::kStorage);
}

void R7sysifc::requestReboot(bool flag) {
  QNTudpcommMsg* message = begin(ipd_html_reboot);
  if (message == nullptr) return;
  // The flag is sent inverted: true gives 0, false gives 1.
  message->putU32(flag ? 0 : 1);
  send(*message, QNNclientType::kHTML);
}

void R7sysifc::sipReregister() {
  QNTudpcommMsg* message = begin(ipd_sip_command);
  if (message == nullptr) return;
  message->putU32(0);
  send(*message, QNNclientType::kSIP);
}

// Phonebook

int R7sysifc::addBuddy(Buddy& buddy) {
  const int r = buddies.add(buddy);
  if (r < 0) return r;
  // The list gave the entry its id; the caller's record learns it too.
  const Buddy* added = buddies.at(buddies.count() - 1);
  // Relies on add() having put the new entry last. The copy comes before refreshEntry(), so the
  // history gets the record as the list holds it.
  if (added != nullptr) buddy = *added;
  sendBuddyList();
  history.refreshEntry(buddy);
  return r;
}

int R7sysifc::updateBuddy(const Buddy& buddy) {
  const int r = buddies.update(buddy);
  if (r < 0) return r;
  sendBuddyList();
  return r;
}

int R7sysifc::removeBuddy(int32_t buddyId) {
  // removeById() returning 0 means nothing was removed; the list is then unchanged and is not
  // sent.
  if (buddies.removeById(buddyId) == 0) return -1;
  sendBuddyList();
  return 0;
}

int R7sysifc::decodeBuddyList(QNTudpcommMsg& message) {
  // A list that breaks off would keep only the entries before the break; the phonebook
  // is replaced only by a whole one.
  BuddyList received;
  const int r = received.decode(message);
  if (r < 0) return r;
  buddies = received;
  // Has to follow the assignment, since the history looks names up in buddies. The received list
  // is not sent back, unlike one changed by addBuddy() or removeBuddy().
  history.refreshAliases();
  return r;
}

void R7sysifc::applyBuddyStatus(QNTudpcommMsg& message, int64_t now, QNTselFDSET* loop) {
  int refused = 0;
  std::string first;
  buddies.applyStatusMessage(
      message, [&](int code, const QNTastr& name, const QNTastr& group, uint8_t status) {
        // Counts each refused entry but builds the text for the first one only: three refusals
        // give one line ending in "(3 entries refused)".
        if (refused++ != 0) return;
        // The names come out of the message, so they pass through escapeLine() before entering a
        // text meant to be a single log line.
        first = "Buddy status update error " + std::to_string(code) + " with " +
                platform::escapeLine(name.text()) + "@" + platform::escapeLine(group.text()) +
                ", status " + std::to_string(status);
      });
  if (refused == 0) return;
  refusals.log(now, 1, first + " (" + std::to_string(refused) + " entries refused)", loop);
}

// Variables, registration, call

int R7sysifc::decodeVariables(QNTudpcommMsg& message) {
  // Stays -1 in the log line when decode() fails without naming an item.
  int32_t badId = -1;
  const int r = variables.decode(message, badId, false, nullptr);
  if (r < 0)
    logLine("Sysvar update error " + std::to_string(r) + " with ID " + std::to_string(badId));
  return r;
}

void R7sysifc::onRegistered() {
  // The limit is inclusive: an answer after 2'999'999 us shows the text, one after 3'000'000 us
  // does not. The time is cleared in either case, so a second answer to the same request shows
  // nothing.
  if (registerTime != 0 && clock() - registerTime <= kRegisterWindowUs && popup != nullptr)
    popup->showText(kRegisteredText);
  registerTime = 0;
}

// TL streams and clock

void R7sysifc::setTLrcvStream(int32_t number) {
  tlStreams.setSelected(1, number);
  // Refreshes at once, so the views need not wait up to 2 s for the timer.
  refreshTLstreams();
}

void R7sysifc::setTLxmtStream(int32_t number) {
  tlStreams.setOwn(1, number);
  refreshTLstreams();
}

void R7sysifc::refreshTLstreams() {
  // The list is rebuilt and handed on only when refresh() reports a change. It is stored even
  // without views, for windows that read tlStreamList themselves.
  if (tlStreams.refresh() > 0) {
    tlStreamList = tlStreams.displayList(QNTtlStrmMgrBase::kByNumber);
    if (views != nullptr) views->tlStreamsChanged(tlStreamList);
  }
  const uint8_t present = tlStreams.othersPresent() ? 1 : 0;
  // Reported on a change only. As tlStatus starts at 0, the views hear nothing until streams of
  // other units first appear.
  if (present != tlStatus) {
    tlStatus = present;
    if (views != nullptr) views->tlStatusChanged(present != 0);
  }
}

void R7sysifc::onTimer(uint64_t /*now*/) {
  refreshTLstreams();
  const int c = tlClock.poll();
  // Poll result 0 becomes 0, a negative one 1 and a positive one 2. The views get this at every
  // expiry, whereas the log line below needs a change.
  if (views != nullptr) views->tlClockChanged(c == 0 ? 0 : (c < 0 ? 1 : 2));
  if (c != clockState)
    logLine(std::string("TL clock status changed to: ") + QNTtlClockQuery::stateText(c));
  const int fresh = tlClock.noteMaster(static_cast<uint64_t>(QNFtickUs()));
  // clockState still holds the previous poll's result here. Before the first poll it is -1000,
  // below -10, so the source is logged then even if noteMaster() does not return 1. This is why
  // clockState is updated only afterwards.
  if (fresh == 1 || clockState < -10)
    logLine("New TL clock source: " + dotted(tlClock.newestMaster()));
  clockState = c;
  start(kRefreshMs);
}

void R7sysifc::onSvarSet(QNTsvarfString* variable, QNTastr* value) {
  // Compares addresses, so a set of any other variable, or one without a value, is ignored.
  if (variable != &serialNumber || value == nullptr) return;
  if (views != nullptr) views->serialNumberChanged(*value);
}

// Hand-offs to the status window

void R7sysifc::serverSettingsChanged() {
  if (views != nullptr) views->serverSettingsChanged();
}

void R7sysifc::setNameLine(const QNTastrc& device, const QNTastrc& group) {
  // Device "Studio" and group "News" give "Studio@News"; an empty group leaves "Studio@". The line
  // is kept even when there are no views to tell.
  nameLine = device;
  nameLine += "@";
  nameLine += group;
  if (views != nullptr) views->nameLineChanged(nameLine);
}
