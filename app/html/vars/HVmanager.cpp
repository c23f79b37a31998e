/*
 * Keeps the web server's copy of the system variables and exchanges them with the core, the
 * storage and the network process. Updates come in through decodeUpdate(); the pages read and
 * assign variables by name or id, and sendChanged() passes what they changed to the core. Around
 * this sit groups that belong together: the five coding settings with their profiles and call
 * values, the checks that tell which network or registration settings changed, and the phone book
 * with its peer status. The sending methods do nothing or send nothing without a core client, so
 * it must be set before changes can leave this process.
 */
#include "html/vars/HVmanager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/sysvar/QNTsvarBlock.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "app/common/WebSysvarTable.h"
#include "html/vars/WebText.h"
#include "platform/board/Board.h"

namespace {

// The five coding settings, in the order of getCodecSettings.
constexpr int32_t kCodecIds[HVmanager::kCodecValues] = {QNNsysvar::sENCMODE, QNNsysvar::sMINBR,
                                                        QNNsysvar::sMAXBR, QNNsysvar::sMINDECBUF,
                                                        QNNsysvar::sMAXDECBUF};
// The profile words that hold them.
constexpr int kProfileCodec = 1, kProfileMinBr = 2, kProfileMaxBr = 3, kProfileMinBuf = 8,
              kProfileMaxBuf = 10;
constexpr int32_t kMono = 1, kStereo = 2;

// A variable that is missing, empty or not a number reads as 0, so callers cannot tell these cases
// from a real 0.
int64_t numberOf(const QNTsvarBase* variable) {
  if (variable == nullptr) return 0;
  const QNTastr text = variable->getText();
  return std::strtoll(text.text(), nullptr, 10);
}

int setNumber(QNTsvarBase* variable, int64_t value) {
  if (variable == nullptr) return -1;
  return variable->setText(QNTastr(std::to_string(value).c_str()));
}

// A decimal number with an optional sign and nothing after it.
bool readDecimal(const char* text, long& out) {
  if (text == nullptr || *text == '\0') return false;
  // The end pointer shows whether the text was used up: "12" passes, "12x" and "x" do not, and out
  // is left untouched on refusal. A number too large for long is clamped by strtol and still
  // accepted, so callers have to check the range.
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') return false;
  out = value;
  return true;
}

}  // namespace

HVmanager::HVmanager() : sipStatusTime(QNTti64::now()) {
  // The list ends with a null pointer. Variables have to be registered here before findById() or
  // findByName() can find them.
  for (QNTsvarBase* const* v = webSysvarList(); *v != nullptr; ++v) (void)addVar(*v, 0, false);
  history.setPhonebook(&buddies);
}

HVmanager::~HVmanager() = default;

void HVmanager::logLine(const std::string& text) {
  log_ << QNmLock << "htmlVars: " << text.c_str() << QNmEnd;
}

int HVmanager::decodeUpdate(QNTudpcommMsg& message) {
  int32_t badId = -1;
  const int result = decode(message, badId, false, static_cast<Vardesc*>(nullptr));
  if (result < 0) {
    logLine("Sysvar rcv error " + std::to_string(result) + " (badID = " + std::to_string(badId) +
            ")");
  }
  return result;
}

// The exact name wins. If there is none, the list is searched again without regard to case, so
// "devname" can find "DEVNAME".
QNTsvarBase* HVmanager::findVarByName(const char* name) const {
  if (name == nullptr || *name == '\0') return nullptr;
  if (QNTsvarBase* exact = findByName(QNTastr(name))) return exact;
  for (QNTsvarBase* const* v = webSysvarList(); *v != nullptr; ++v) {
    // The list is not tied to one manager, so a variable that belongs to another one is passed
    // over.
    if (strcasecmp((*v)->name(), name) == 0 && (*v)->manager() == this) return *v;
  }
  return nullptr;
}

// Returns 1 when assigned, 0 for an unknown name and -1 when the variable refuses the text. A null
// text is assigned as an empty one.
int HVmanager::assign(const char* name, const char* text) {
  QNTsvarBase* variable = findVarByName(name);
  const std::string head = "Cannot assign [" + safeLogText(text) + "] to " + safeLogText(name);
  if (variable == nullptr) {
    logLine(head + ": Name not found");
    return 0;
  }
  if (variable->setText(QNTastr(text ? text : "")) != 1) {
    logLine(head + ": Assignment failure");
    return -1;
  }
  return 1;
}

QNTastr HVmanager::textByName(const char* name) const {
  const QNTsvarBase* variable = findVarByName(name);
  return variable != nullptr ? variable->getText() : QNTastr();
}

QNTastr HVmanager::textById(int32_t id) const {
  const QNTsvarBase* variable = findById(id);
  return variable != nullptr ? variable->getText() : QNTastr();
}

void HVmanager::sendChanged() {
  if (coreClient_ == nullptr) return;
  QNTudpcommMsg& message = coreClient_->newMsg();
  message.putU32(ipd_core_sysvarUpdate);
  // An update without variables is not sent: the message is filled first and dropped when nothing
  // was encoded.
  if (encodeChanged(message, true) > 0) {
    (void)coreClient_->sendMsg(message, 0);  // a lost update is sent with the next change
  }
}

// An id that this manager does not hold counts as unchanged.
bool HVmanager::anyChanged(std::initializer_list<int32_t> ids) const {
  for (int32_t id : ids) {
    const QNTsvarBase* variable = findById(id);
    if (variable != nullptr && variable->isChanged()) return true;
  }
  return false;
}

// Returns the mode for the highest group with a change: 3 for the UMTS settings, 2 for WIFI, 1 for
// ETH1, 0 for ETH0, and -1 for none. With both WIFIKEY and ETH0IP changed the answer is 2. It
// reads the change marks, so it has to be asked while they are still set.
int HVmanager::networkChangeMode() const {
  using namespace QNNsysvar;
  if (anyChanged({UMTSACCURL, UMTSACCPWD, UMTSACCNAM, UMTSPROTO, UMTSPIN, UMTSDIALN, UMTSCTRY}))
    return 3;
  if (anyChanged({WIFIKEY, WIFIESSID, WIFIPROTO})) return 2;
  if (anyChanged({ETH1DHCP, ETH1DNS, ETH1GATEW, ETH1MASK, ETH1IP})) return 1;
  if (anyChanged({ETH0DHCP, ETH0DNS, ETH0GATEW, ETH0MASK, ETH0IP})) return 0;
  return -1;
}

bool HVmanager::registrationChanged() const {
  using namespace QNNsysvar;
  return anyChanged({DEVNAME, VISIBILITY, TAVIXSERVER, TAVIXGROUP, TAVIXPASSWD, TAVIXLISTEN});
}

void HVmanager::sendNetReconfigure(uint32_t mode) {
  if (coreClient_ == nullptr) return;
  QNTudpcommMsg& message = coreClient_->newMsg();
  message.putU32(ipd_net_reconfigure).putU32(mode);
  (void)coreClient_->sendMsg(message, QNNclientType::kNetkeeper);  // the page can ask again
}

void HVmanager::sendRegisterRequest() {
  if (coreClient_ == nullptr) return;
  QNTudpcommMsg& message = coreClient_->newMsg();
  message.putU32(ipd_stor_registerRequest);
  (void)coreClient_->sendMsg(message, QNNclientType::kStorage);  // the page can ask again
}

// Copies a profile into the variables and tells the core. Returns 0 and changes nothing when n is
// below 1, is already selected or has no profile, or when there is no core client.
int HVmanager::selectProfile(int32_t n) {
  if (n < 1 || n == numberOf(findById(QNNsysvar::sPROFILE)) || coreClient_ == nullptr) return 0;
  // Profiles are numbered from 1 for the user and from 0 in the table: n = 3 reads entry 2.
  const CodingProfile* profile = profiles.at(n - 1);
  if (profile == nullptr) return 0;
  (void)setNumber(findById(QNNsysvar::sPROFILE), n);
  (void)setNumber(findById(QNNsysvar::sENCMODE), profile->word[kProfileCodec]);
  (void)setNumber(findById(QNNsysvar::sMINBR), profile->word[kProfileMinBr]);
  (void)setNumber(findById(QNNsysvar::sMAXBR), profile->word[kProfileMaxBr]);
  (void)setNumber(findById(QNNsysvar::sMINDECBUF), profile->word[kProfileMinBuf]);
  (void)setNumber(findById(QNNsysvar::sMAXDECBUF), profile->word[kProfileMaxBuf]);
  // A TXMODE other than 0 means one channel. A missing variable reads as 0 and so gives stereo.
  const int32_t channels = numberOf(findById(QNNsysvar::TXMODE)) != 0 ? kMono : kStereo;
  QNTudpcommMsg& message = coreClient_->newMsg();
  CodingProfiles::encodeVars(*profile, channels, message);
  (void)coreClient_->sendMsg(message, 0);  // the variables stay queued for the next send
  return 1;
}

void HVmanager::getCodecSettings(int32_t values[kCodecValues]) const {
  for (int i = 0; i < kCodecValues; ++i)
    values[i] = static_cast<int32_t>(numberOf(findById(kCodecIds[i])));
}

int HVmanager::setCodecSettings(const int32_t values[kCodecValues]) {
  // The five values are checked before the first is written, so a negative one leaves the settings
  // as they were instead of half changed.
  for (int i = 0; i < kCodecValues; ++i) {
    if (values[i] < 0) return 0;
  }
  for (int i = 0; i < kCodecValues; ++i) (void)setNumber(findById(kCodecIds[i]), values[i]);
  // The variables are already set at this point, so the call counts as done even with nobody to
  // send to.
  if (coreClient_ == nullptr) return 1;
  QNTudpcommMsg message(kCodecHeaderRoom, kCodecCapacity);
  message.putU32(ipd_core_sysvarUpdate);
  for (int32_t id : kCodecIds) (void)encodeOne(id, message);
  (void)coreClient_->sendMsg(message, 0);  // the variables stay queued for the next send
  return 1;
}

int HVmanager::applyCallCodecSettings(const int32_t values[kCodecValues]) {
  const int result = setCodecSettings(values);
  // Remembered just when accepted, so refused values do not replace those kept for
  // reapplyCallCodecSettings().
  if (result == 1) std::memcpy(callCodec, values, sizeof callCodec);
  return result;
}

void HVmanager::reapplyCallCodecSettings() {
  // A first value of -1 marks that nothing is kept. Real settings cannot look like this, because
  // setCodecSettings() refuses negative values. After a successful reapply the mark is set again,
  // so the values are used once.
  if (callCodec[0] == -1) return;
  if (setCodecSettings(callCodec) == 1) callCodec[0] = -1;
}

void HVmanager::setSipStatus(uint32_t status) {
  sipStatus = status;
  sipStatusTime = QNTti64::now();
}

int HVmanager::decodeBuddyList(QNTudpcommMsg& message) {
  const int result = buddies.decode(message);
  // Marks the peers for a refresh when the list was decoded without error; a failed decode leaves
  // the mark alone.
  if (result == 0) peersDirty = 1;
  return result;
}

void HVmanager::updatePeerStatus(QNTudpcommMsg& message, int64_t now, QNTselFDSET* loop) {
  int refused = 0;
  std::string first;
  buddies.applyStatusMessage(
      message, [&](int result, const QNTastr& name, const QNTastr& group, uint8_t status) {
        // Called for each refused entry, but just the first is described. With three refusals the
        // log gets one line: the first entry's error and "(3 entries refused)".
        if (refused++ != 0) return;
        first = std::string("updatePeerStatus(): Error ") + std::to_string(result) + " with " +
                platform::escapeLine(name.text()) + "@" + platform::escapeLine(group.text()) +
                ", status " + std::to_string(status);
      });
  if (refused != 0)
    refusals_.log(now, 1, first + " (" + std::to_string(refused) + " entries refused)", loop);
  // Set even if some entries were refused, since others in the same message may have been applied.
  peersDirty = 1;
}

void HVmanager::listVariables(QNTprint& out) {
  for (int pass = 0; pass < 2; ++pass) {
    out << QNmLock << "Variables sorted by " << (pass == 0 ? "ID" : "name") << ":" << QNmEnd;
    std::vector<QNTsvarBase*> all;
    for (QNTsvarBase* const* v = webSysvarList(); *v != nullptr; ++v) all.push_back(*v);
    std::sort(all.begin(), all.end(), [pass](const QNTsvarBase* a, const QNTsvarBase* b) {
      return pass == 0 ? a->id() < b->id() : std::strcmp(a->name(), b->name()) < 0;
    });
    for (const QNTsvarBase* v : all) {
      char head[32];
      std::snprintf(head, sizeof head, " %4d %-10s: ", static_cast<int>(v->id()), v->name());
      // Brackets around strings make an empty value, or blanks at its ends, visible in the
      // listing.
      const bool isString = v->type() == QNTsvarBase::kTypeString;
      out << QNmLock << head << (isString ? "[" : "") << v->getText().text()
          << (isString ? "]" : "") << QNmEnd;
    }
  }
}

// Sets one byte of a block variable from a form field made of its name and an index. For a
// variable "ABC", the field "ABC7" with value "200" sets byte 7 to 200. Returns 0 when the field
// or value does not fit, otherwise the result of setByte().
int assignIndexedVar(QNTsvarBlock& variable, const char* field, const char* value) {
  if (field == nullptr) return 0;
  const size_t nameLength = std::strlen(variable.name());
  if (std::strncmp(field, variable.name(), nameLength) != 0) return 0;
  const char* digits = field + nameLength;
  const size_t count = std::strlen(digits);
  // One or two digits, so indexes run from 0 to 99, and "7" and "07" mean the same byte. Whether
  // the block is that long is not checked here.
  if (count < 1 || count > 2) return 0;
  for (size_t i = 0; i < count; ++i) {
    if (digits[i] < '0' || digits[i] > '9') return 0;
  }
  long number = 0;
  // The value must be a whole decimal number that fits a byte: "255" is taken, "256", "-1" and an
  // empty text are not.
  if (!readDecimal(value, number) || number < 0 || number > 255) return 0;
  return variable.setByte(std::atoi(digits), static_cast<uint32_t>(number));
}

// Builds the field name that assignIndexedVar() reads back, with no zero in front: "ABC" and 7
// give "ABC7". An index above 99 would give a name that it refuses.
QNTastr indexedVarName(const QNTsvarBase& variable, int index) {
  return QNTastr((std::string(variable.name()) + std::to_string(index)).c_str());
}
