/*
 * Keeps the device's settings, network configuration, serial number and phonebook, and passes them
 * to the hub and other processes over a UDP link. storeVar sends a received variable to the
 * record, the EEPROM or the network configuration. A changed record only gets a time stamp at
 * first, and poll writes it to flash once the stamp is old enough; flash network files work the
 * same way. Live network files and received phonebooks instead share one timer, whose earliest
 * deadline nextDeferred picks and writeDeferred serves. readConfig must fill the record before its
 * values are sent or used. factoryDefaults clears writeEnabled_, since memory still holds the old
 * settings, which must not reach flash again.
 */
#include "MyStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/files/QNFtmpFileName.h"
#include "QNFTlib/files/QNTfileReplacer.h"
#include "QNFTlib/files/QNTfilein.h"
#include "QNFTlib/files/QNTreadSer3fil.h"
#include "QNFTlib/files/QNTserial3Errors.h"
#include "QNFTlib/files/QNTsyncedFile.h"
#include "QNFTlib/files/QNTtextfile.h"
#include "QNFTlib/files/QNTwriteSer3buf.h"
#include "QNFTlib/net/QNTethEeprom.h"
#include "QNFTlib/ntp/QNTntpServers.h"
#include "QNFTlib/password/QNFpassword.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/select/QNTselTim.h"
#include "SettingsDump.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/PublicGroup.h"
#include "app/common/QNFreadIoPort2.h"
#include "app/common/SysvarTable.h"
#include "platform/board/Board.h"

namespace {

namespace V = QNNsysvar;
using R = ConfigRecord;
using lean::tmpl::kTypeBlock;
using lean::tmpl::kTypeSigned;
using lean::tmpl::kTypeString;
using lean::tmpl::kTypeUnsigned;

// Length in bytes of a block variable. The buffer in storeRecordVar and the calls that read and
// write blocks must agree on it.
constexpr int kBlockSize = 8;

// The order of the complete set sent at start.
constexpr int32_t kInitialOrder[MyStore::kInitialSetSize] = {
    V::PASSWD,         V::TIMEZONE,         V::DEVNAME,        V::ETH0IP,        V::ETH0MASK,
    V::ETH0GATEW,      V::ETH0DHCP,         V::ETH1IP,         V::ETH1MASK,      V::ETH1GATEW,
    V::ETH0DNS,        V::ETH1DNS,          V::ETH1DHCP,       V::WIFIPROTO,     V::WIFIESSID,
    V::WIFIKEY,        V::NTPSERVER,        V::SCREENTIMO,     V::TAVIXSERVER,   V::TAVIXGROUP,
    V::TAVIXPASSWD,    V::AUTOANSWER,       V::kSounds,        V::sENCMODE,      V::sMINBR,
    V::sMAXBR,         V::PUSHPORT,         V::SIPSERVER,      V::SIPUSER,       V::SIPPASSWD,
    V::SIPPORT,        V::TXMODE,           V::STREAMIFC,      V::TAVIXLISTEN,   V::INLEVELL,
    V::INLEVELR,       V::MICINGAINL,       V::MICINGAINR,     V::INSRC,         V::TLXMT,
    V::TLRCV,          V::sPPINPUT,         V::sPPOUTPUT,      V::VISIBILITY,    V::kProfileWord4,
    V::kProfileWord5,  V::kProfileWord6,    V::kProfileWord7,  V::sMAXDECBUF,    V::kProfileWord11,
    V::kProfileWord12, V::kProfileWord13,   V::sMINDECBUF,     V::kProfileWord9, V::kProfileWord14,
    V::kProfileWord15, V::kProfileWord16,   V::kProfileWord17, V::sPROFILE,      V::UMTSDIALN,
    V::UMTSPIN,        V::UMTSCTRY,         V::UMTSPROTO,      V::UMTSACCNAM,    V::UMTSACCPWD,
    V::UMTSACCURL,     V::MCASTTTL,         V::AUTOREDIAL,     V::GPIOSRC1,      V::GPIOSRC2,
    V::LAYER2PT,       V::kContrast,        V::kWizardState,   V::TLSRCNAME,     V::TLDSTNAME,
    V::BADTHRESH,      V::DEFSTATUS,        V::HTTPPORT,       V::RECIRTP1,      V::RECIRTP2,
    V::RECIRTP3,       V::AESMODE,          V::SERIALNUM,      V::LINEINGAINL,   V::LINEINGAINR,
    V::kStreamIfc2,    V::kHeadphoneOutput, V::AUTOBACKF,      V::SIPDOMAIN};

// The network variables of the two Ethernet ports, which NetConfig keeps.
struct NetVar {
  // The first three travel in messages as unsigned 32-bit numbers, dhcp as a signed one, so
  // storeNetVar and encodeOne treat dhcp apart.
  enum What { address, netmask, gateway, dhcp };
  int32_t id;
  int port;
  What what;
};

// The ETH1 variables belong to the port NetConfig calls kUsb0. The DNS variables of both ports are
// missing here because they live in the record, see slotOf.
constexpr NetVar kNetVars[] = {
    {V::ETH0IP, NetConfig::kEth0, NetVar::address},
    {V::ETH0MASK, NetConfig::kEth0, NetVar::netmask},
    {V::ETH0GATEW, NetConfig::kEth0, NetVar::gateway},
    {V::ETH0DHCP, NetConfig::kEth0, NetVar::dhcp},
    {V::ETH1IP, NetConfig::kUsb0, NetVar::address},
    {V::ETH1MASK, NetConfig::kUsb0, NetVar::netmask},
    {V::ETH1GATEW, NetConfig::kUsb0, NetVar::gateway},
    {V::ETH1DHCP, NetConfig::kUsb0, NetVar::dhcp},
};

// Null means the id is no network variable: storeNetVar then answers 0 and encodeOne writes
// nothing.
const NetVar* netVarOf(int32_t id) {
  for (const NetVar& var : kNetVars)
    if (var.id == id) return &var;
  return nullptr;
}

// The value comes from the record unchecked, so the range test guards the array: 2 gives "Wifi", 4
// and above give "Unknown". Being unsigned, it needs no test for negatives.
const char* streamingName(uint32_t value) {
  static const char* const kNames[] = {"Eth0", "Eth1", "Wifi", "UMTS/EVDO"};
  return value < 4 ? kNames[value] : "Unknown";
}

}  // namespace

// Ties a variable id to its field in the record. The rule decides whether an equal value, sent
// again, still counts as a change; blocks and the time zone do not consult it.
struct MyStore::VarSlot {
  int32_t id;
  ConfigRecord::Field field;
  Rule rule;
};

// The type letter of the shared table, as the variable items carry it.
uint32_t MyStore::typeOf(const VarSlot& slot) { return static_cast<uint32_t>(sysvarType(slot.id)); }

// The table is built on the first call and not changed afterwards, so the returned pointers stay
// valid. Null means the record does not hold the variable; the serial number and the Ethernet
// addresses are such cases.
const MyStore::VarSlot* MyStore::slotOf(int32_t id) {
  // The record's variables; each is read and written with its type of the shared table.
  static const std::vector<VarSlot> kSlots = [] {
    // With compare, an equal value leaves the record alone and starts no flash write. With always,
    // the value is stored and marked as changed even when it is the same.
    constexpr auto C = Rule::compare;
    constexpr auto A = Rule::always;
    std::vector<VarSlot> slots = {
        {V::PASSWD, R::kPassword, C},
        {V::TIMEZONE, R::kTimezone, C},
        {V::DEVNAME, R::kDeviceName, A},
        {V::ETH0DNS, R::kDns1, C},
        {V::ETH1DNS, R::kDns2, C},
        {V::NTPSERVER, R::kNtpServer, C},
        {V::SCREENTIMO, R::kScreenTimeout, C},
        {V::TAVIXSERVER, R::kDirectoryServer, A},
        {V::AUTOANSWER, R::kAutoanswer, C},
        {V::kSounds, R::kSounds, C},
        {V::TAVIXGROUP, R::kDirectoryGroup, A},
        {V::TAVIXPASSWD, R::kGroupPassword, A},
        {V::WIFIPROTO, R::kWlanProtocol, A},
        {V::WIFIESSID, R::kWlanEssid, A},
        {V::WIFIKEY, R::kWlanKey, A},
        {V::PUSHPORT, R::kPushPort, C},
        {V::RECIRTP1, R::kReciprocalRtp1, C},
        {V::RECIRTP2, R::kReciprocalRtp2, C},
        {V::RECIRTP3, R::kReciprocalRtp3, C},
        {V::STREAMIFC, R::kStreamInterface, C},
        {V::TAVIXLISTEN, R::kDirectoryListenPort, C},
        {V::sPPINPUT, R::kParportInputs, A},
        {V::sPPOUTPUT, R::kParportOutputs, A},
        {V::VISIBILITY, R::kVisibility, C},
        {V::SIPUSER, R::kSipUser, C},
        {V::SIPPASSWD, R::kSipPassword, C},
        {V::SIPPORT, R::kSipPort, C},
        {V::SIPSERVER, R::kSipServer, C},
        {V::SIPDOMAIN, R::kSipDomain, C},
        {V::AUTOREDIAL, R::kAutoredial, C},
        {V::kContrast, R::kContrast, C},
        {V::INLEVELL, R::kInputModeLeft, C},
        {V::INLEVELR, R::kInputModeRight, C},
        {V::MICINGAINL, R::kMicGainLeft, C},
        {V::MICINGAINR, R::kMicGainRight, C},
        {V::INSRC, R::kInputSource, C},
        {V::TLXMT, R::kTlTransmit, C},
        {V::TLRCV, R::kTlReceive, C},
        {V::AUTOBACKF, R::kAutoBackfeed, C},
        {V::UMTSCTRY, R::kUmtsCountry, C},
        {V::UMTSDIALN, R::kUmtsDialNumber, C},
        {V::UMTSPIN, R::kUmtsPin, C},
        {V::UMTSPROTO, R::kUmtsProtocol, C},
        {V::UMTSACCNAM, R::kUmtsAccountName, C},
        {V::UMTSACCPWD, R::kUmtsAccountPassword, C},
        {V::UMTSACCURL, R::kUmtsAccessUrl, C},
        {V::sENCMODE, R::kEncoderMode, C},
        {V::sMINBR, R::kMinBitrate, C},
        {V::sMAXBR, R::kMaxBitrate, C},
        {V::TXMODE, R::kTransmitMono, C},
        {V::MCASTTTL, R::kMulticastTtl, C},
        {V::LAYER2PT, R::kLayer2PayloadType, C},
        {V::sPROFILE, R::kActiveProfile, C},
        {V::GPIOSRC1, R::kGpioSource1, C},
        {V::GPIOSRC2, R::kGpioSource2, C},
        {V::kWizardState, R::kWizardState, C},
        {V::TLSRCNAME, R::kTlSourceName, C},
        {V::TLDSTNAME, R::kTlDestinationName, C},
        {V::BADTHRESH, R::kBadThreshold, C},
        {V::DEFSTATUS, R::kDefaultStatus, C},
        {V::HTTPPORT, R::kHttpPort, C},
        {V::AESMODE, R::kAesMode, C},
        {V::LINEINGAINL, R::kLineGainLeft, C},
        {V::LINEINGAINR, R::kLineGainRight, C},
        {V::kStreamIfc2, R::kStreamInterface2, C},
        {V::kHeadphoneOutput, R::kHeadphoneOutput, C},
    };
    // Both ends of the id range are included. Each id is turned into its word index, from which
    // the record finds the field.
    for (int32_t word = V::kFirstProfileWordId; word <= V::kLastProfileWordId; ++word)
      slots.push_back({word, R::profileWordField(V::profileWordOf(word)), C});
    return slots;
  }();
  for (const VarSlot& slot : kSlots) {
    if (slot.id == id) return &slot;
  }
  return nullptr;
}

// The pointer leads into the table of slotOf, so callers may keep it but do not own it.
const ConfigRecord::Field* MyStore::recordField(int32_t id) {
  const VarSlot* slot = slotOf(id);
  return slot != nullptr ? &slot->field : nullptr;
}

// Members are initialised in the order the class declares them, so clock_ must stay declared after
// net_ and ntp_: its initialiser moves away the clock the other two still read. The log callback
// holds this, so the object must not change its place in memory. The record file is not read here;
// that is left to readConfig.
MyStore::MyStore(const char* folder, QNTudpClient* link, IPClogger& log, StoreClock clock)
    : net_(folder, clock),
      ntp_(clock, [this](int level, const std::string& line) { logLine(level, line); }),
      folder_(folder),
      link_(link),
      log_(log),
      clock_(std::move(clock)) {
  setName("Storage");
  record_.clearTextEnds();
  readSerialNumber();
}

MyStore::~MyStore() {
  // A list still waiting for its pause, and live files waiting for their window, are
  // not lost at shutdown.
  writePendingBuddies();
  // A deadline other than 0 means a live write was scheduled and has not run yet. This happens
  // even with writeEnabled_ off, as it does not touch the settings in flash.
  if (liveDueAt_ != 0 && net_.liveChanged()) writeLiveFiles();
  // After a factory reset the record in memory still holds the old settings; writing it here would
  // bring them back at the next start.
  if (!writeEnabled_) return;
  writeFlashFiles();
  writeIfDirty();
}

// The observer is optional and is called after the log entry has been ended, with the same level
// and text.
void MyStore::logLine(int level, const std::string& text) {
  log_ << QNmLock;
  log_.setLevel(level);
  log_ << text.c_str() << QNmEnd;
  if (observer_) observer_(level, text);
}

std::string MyStore::unusedName(const std::string& path) {
  // A name of its own, so an earlier kept copy is not replaced.
  std::string name = path;
  // Tries path, then path1, path2 and so on until a name is free. The bound ends the search at
  // path999.
  for (int n = 1; ::access(platform::unitPath(name).c_str(), F_OK) == 0 && n < 1000; ++n)
    name = path + std::to_string(n);
  return name;
}

void MyStore::readSerialNumber() {
  QNTethEeprom eeprom;
  eeprom.open(kEepromInterface);
  // The zeroed buffer gives the text an end when fewer bytes are read than it holds. If the EEPROM
  // reports no size or the read fails, the serial number stays as it was.
  char buffer[QNTethEeprom::kIdBufferSize] = {};
  if (eeprom.size() > 0 && eeprom.readIdString(buffer) >= 0) serialNumber_ = buffer;
}

// A port that cannot be read counts as type 0, so readConfig then takes the line gain that belongs
// to type 0.
uint8_t MyStore::cpldType() {
  QNTioPort2 id;
  return QNFreadIoPort2(id, kCpldPort) == 0 ? id.first : 0;
}

// ---- the record file ----------------------------------------------------------

void MyStore::readRecordFile(std::string& notices, uint8_t lineGain) {
  // Whichever way this goes, the record ends up filled: from the file, from the file with factory
  // values at its end, or wholly from defaults. Texts meant for the user are added to notices.
  const std::string path = recordPath();
  // The "e" sets close-on-exec, so a program started meanwhile does not inherit the file.
  FILE* file = std::fopen(platform::unitPath(path).c_str(), "rbe");
  // A missing file adds no notice for the user, unlike a damaged one. It is also the normal state
  // after factoryDefaults, which renames the record away and relies on the defaults being built
  // here.
  if (file == nullptr) {
    logLine(2, "Cannot open " + path + " - create default settings.");
    record_.buildDefaults(lineGain);
    return;
  }
  const size_t got = std::fread(record_.data(), 1, ConfigRecord::kSize, file);
  // A short count alone does not tell the end of the file from a read error, and the stream must
  // be asked before it is closed.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // The version takes the first 4 bytes. With fewer there is nothing to tell how long the file
  // should be, so none of it is used.
  if (got < 4 || failed) {
    logLine(3, "Cannot read version from config file - create default settings.");
    notices += kShortRecordNotice;
    record_.buildDefaults(lineGain);
    return;
  }
  // The length is measured against the file's own version, so a complete file of an older version
  // is not short and goes on to the migration below.
  const bool isShort = static_cast<int>(got) < ConfigRecord::versionLength(record_.version());
  // This has to come before the texts are terminated and the version is migrated, as both work on
  // the whole record and the bytes past the end of the file did not come from it.
  if (isShort) completeShortRecord(notices, lineGain, static_cast<int>(got));
  // A raw read may carry texts without their end: none runs into the next field.
  record_.terminateTexts();
  const uint32_t version = record_.version();
  if (version == ConfigRecord::kVersion) {
    logLine(1, path + " V" + std::to_string(version) + " read.");
  } else {
    // A new version number is not marked as a change. Unless the file was short, the old one stays
    // in flash until some later change has the record written.
    logLine(1, "dovuvez.conf version change: V" + std::to_string(version) + " -> V" +
                   std::to_string(ConfigRecord::kVersion));
    // Versions 17 to 36 are converted and those above 100 are taken for garbage and replaced by
    // defaults. Any other keeps its bytes and gets only the new number, for example a file marked
    // 16.
    if (version >= 17 && version <= 36) {
      record_.migrate(version, lineGain);
    } else if (version > 100) {
      notices += "dovuvez.conf verson invalid,\ndefaults created.";
      logLine(3, "dovuvez.conf version invalid, defaults created.");
      record_.buildDefaults(lineGain);
    } else {
      record_.setNumber(ConfigRecord::kRecordVersion, ConfigRecord::kVersion);
    }
  }
  // The completed record replaces the short file at once: its copy is kept beside it.
  if (isShort && writeEnabled_) writeRecord();
}

// The length is the number of bytes the file really had, at least 4 so that the version is known.
// The record must still be as it was read, since its first bytes are also the source of the kept
// copy.
void MyStore::completeShortRecord(std::string& notices, uint8_t lineGain, int length) {
  const uint32_t version = record_.version();
  const int expected = ConfigRecord::versionLength(version);
  // The file as it was goes beside the record before anything of it changes.
  const std::string kept = unusedName(recordPath() + kUnreadableSuffix);
  const std::string real = platform::unitPath(kept);
  // The copy is made under a temporary name first, so a half-written one does not appear under the
  // kept name. Whether it worked only changes the log line; the record is completed either way.
  const bool saved = QNTsyncedFile::replace(real + ".tmp", real, record_.data(),
                                            static_cast<size_t>(length)) == QNTsyncedFile::kOk;
  // The whole fields stay; a cut one and all after it take their factory values.
  const int whole = ConfigRecord::wholeFieldsEnd(length);
  ConfigRecord factory;
  factory.buildDefaults(lineGain);
  record_.copyTail(factory, whole);
  logLine(3, "dovuvez.conf is short: " + std::to_string(length) + " of the " +
                 std::to_string(expected) + " bytes of V" + std::to_string(version) +
                 ", factory values from byte " + std::to_string(whole) + " on, " +
                 (saved ? "the file is kept as " + kept : "the file could not be kept"));
  notices += kShortRecordNotice;
}

// Returns the notices for the user, empty when all went well. The record must be read first, since
// the time server, the time zone and the WLAN settings passed on below come out of it.
std::string MyStore::readConfig() {
  std::string notices;
  // The factory line gain depends on the board, so the hardware is asked before the record is
  // read: each way of building defaults needs it.
  const uint8_t lineGain = ConfigRecord::lineGainFor(cpldType());
  readRecordFile(notices, lineGain);
  ntp_.setServer(record_.text(R::kNtpServer));
  // The record keeps numbers unsigned; the cast gives a negative zone its sign back, so 0xFFFFFFFF
  // becomes -1.
  ntp_.setTimezone(static_cast<int32_t>(record_.number(R::kTimezone)));
  // The protocol too, so that a raw key keeps its form in the files after a restart.
  net_.setWlanProtocol(NetConfig::kWlan0, record_.number(R::kWlanProtocol));
  net_.setEssid(NetConfig::kWlan0, record_.text(R::kWlanEssid));
  net_.setKey(NetConfig::kWlan0, record_.text(R::kWlanKey));
  // The Ethernet settings have their own file and are not part of the record, so one can be
  // damaged while the other is read well.
  const int read = net_.readInterfaces();
  if (read != 0) {
    logLine(3, "Cannot read ethernet config from " + net_.flashInterfacesPath());
    notices += "Can't read network config\n(" + std::to_string(read) + "), defaults created.";
    // Addresses are plain numbers with the first octet in the top byte. The mask leaves the last
    // octet free, which puts the address and the gateway 0xC0A80001 in the same network.
    net_.setAddress(NetConfig::kEth0, 0xC0A800F1);  // 192.168.0.241
    net_.setNetmask(NetConfig::kEth0, 0xFFFFFF00);
    net_.setDhcp(NetConfig::kEth0, true);
    net_.setGateway(NetConfig::kEth0, 0xC0A80001);
    // The second port gets no fixed values at all and depends on DHCP.
    net_.setAddress(NetConfig::kUsb0, 0);
    net_.setNetmask(NetConfig::kUsb0, 0);
    net_.setGateway(NetConfig::kUsb0, 0);
    net_.setDhcp(NetConfig::kUsb0, true);
  } else {
    logLine(1, "Ethernet config read from " + net_.flashInterfacesPath());
  }
  return notices;
}

// The data goes to a temporary file that then takes the name of the record. A failure at any step
// before that leaves the previous record in place.
bool MyStore::writeConfig(const uint8_t* data, int length) {
  const std::string temporary = folder_ + kTemporaryFile;
  const std::string target = recordPath();
  QNTsyncedFile file;
  if (file.create(platform::unitPath(temporary)) != QNTsyncedFile::kOk) {
    logLine(3, "Cannot write config file to " + temporary);
    return false;
  }
  // A negative length counts as 0, since the cast would turn it into a huge size. The result is
  // not looked at here: commit reports a failed write, which ends in the default case.
  file.write(data, static_cast<size_t>(length > 0 ? length : 0));
  switch (file.commit(platform::unitPath(target))) {
    case QNTsyncedFile::kOk: logLine(1, "Updated config file " + target); return true;
    case QNTsyncedFile::kCannotRename:
      logLine(3, "Cannot rename " + temporary + " to " + target);
      return false;
    default:
      logLine(3, "Cannot write data to config file " + temporary + ", errro " +
                     std::to_string(-file.error()));
      return false;
  }
}

// After a failure the old stamp stays, so the delay has already passed at the next poll, which
// tries again at once.
void MyStore::writeRecord() {
  // The stamp goes only after a good write, so a full or failing flash is retried.
  if (writeConfig(record_.data(), ConfigRecord::kSize)) configChangedAt_ = 0;
}

// Writes a waiting change without regard to its delay; used at shutdown.
void MyStore::writeIfDirty() {
  if (configChangedAt_ != 0) writeRecord();
}

// ---- network files -----------------------------------------------------------

void MyStore::writeLiveFiles() {
  // Clearing the deadline first marks the scheduled write as done, so the next change can schedule
  // a new one.
  liveDueAt_ = 0;
  const int64_t now = clock_();
  // 0 stands for "not written yet" in scheduleLiveWrite, so a clock that reads 0 is stored as 1.
  lastLiveWrite_ = now != 0 ? now : 1;
  const int result = net_.writeLive(false);
  // poll looks at this flag and repeats the write while changes are still open.
  liveWriteFailed_ = result != 0;
  if (result == 0)
    logLine(1, "IP/WPA settings updated");
  else
    logLine(3, "Error writing IP/WPA config");
  if (net_.takeKeyRefusal())
    logLine(3, "WLAN key refused: it cannot be written to " + std::string(NetConfig::kLiveWpa) +
                   " safely, the file keeps the previous key");
}

// Spaces the writes of the live files: the first goes out as soon as the timer runs, later ones at
// least kLiveWriteGapUs apart.
void MyStore::scheduleLiveWrite() {
  // Without a loop the timer would not fire, so the files are written on the spot.
  if (!onLoop()) {
    writeLiveFiles();
    return;
  }
  // The write already scheduled picks up this change too, because the files are made from the
  // state at that time.
  if (liveDueAt_ != 0) return;
  const int64_t now = clock_();
  // With the last write at 5 s and a gap of 2 s, a change at 6 s is due at 7 s, and one at 9 s is
  // due at once.
  const int64_t open = lastLiveWrite_ != 0 ? lastLiveWrite_ + kLiveWriteGapUs : now;
  // The floor of 1 keeps a clock at 0 from giving 0, which means that nothing is scheduled.
  liveDueAt_ = std::max<int64_t>({now, open, 1});
  armDeferred();
}

void MyStore::writeFlashFiles() {
  // A stamp of 0 means nothing has changed since the flash files were last in order, which spares
  // the flash a write.
  if (net_.changeStamp() == 0) return;
  if (net_.writeFlash(false) == 0)
    logLine(1, net_.flashInterfacesPath() + " written.");
  else
    logLine(3, "Cannot write " + net_.flashInterfacesPath());
  if (net_.takeKeyRefusal())
    logLine(3, "WLAN key refused: it cannot be written to " + net_.flashWpaPath() +
                   " safely, the file keeps the previous key");
}

// ---- variables ---------------------------------------------------------------

void MyStore::markChanged() {
  // The stamp of the first change is kept. If each change renewed it, a steady stream of them
  // could hold the record back from flash without end.
  if (configChangedAt_ != 0) return;
  const int64_t now = clock_();
  // 0 means "no change waiting", so a clock reading of 0 is stored as 1.
  configChangedAt_ = now != 0 ? now : 1;
}

void MyStore::applyVariables(QNTudpcommMsg& message) {
  const int result = decode(message);
  if (result < 0) {
    logLine(3, "Updating variables returned error " + std::to_string(result));
    return;
  }
  // Asked once after the whole message, so an address, mask and gateway that arrive together go
  // into one write.
  if (net_.liveChanged()) scheduleLiveWrite();
}

// A lost message cannot be named, so the complete set and the phonebook are asked for again. The
// ids follow the request code without a count; the end of the message ends the list.
void MyStore::requestStore(uint32_t lost) {
  logLine(2,
          "Lost " + std::to_string(lost) + " messages from the hub, asking the hub for its store");
  QNTudpcommMsg variables(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  variables.putU32(ipd_core_sysvarRequest);
  for (int32_t id : kInitialOrder) variables.putU32(static_cast<uint32_t>(id));
  send(0, variables);
  QNTudpcommMsg phonebook(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  phonebook.putU32(ipd_core_buddyListRequest);
  send(0, phonebook);
}

void MyStore::linkBuffer(int bytes) {
  logLine(1, "Receive buffer of the hub link: " + std::to_string(bytes) + " bytes");
}

// Returns 1 when the variable was taken, 0 when it is not kept here and -1 when its value could
// not be read as the expected type. With 0 nothing has been read from the message, so the value is
// still there for the caller to skip.
int MyStore::storeVar(int32_t id, QNTudpcommMsg& message) {
  if (id < 0 || id > V::kLastId || id == V::ROUTING) {
    logLine(3, "Can't store variable ID " + std::to_string(id));
    return 0;
  }
  // Known but not stored, and dropped without a log line, unlike the ids refused above.
  if (id == V::LOOPMODE) return 0;
  if (id == V::SERIALNUM) return storeSerialNumber(message);
  if (const VarSlot* slot = slotOf(id)) return storeRecordVar(*slot, message);
  return storeNetVar(id, message);
}

// The type in the shared table, not the message, picks the reader, so a value sent with another
// type fails and leaves the record unchanged.
int MyStore::storeRecordVar(const VarSlot& slot, QNTudpcommMsg& message) {
  const R::Field f = slot.field;
  const uint32_t type = typeOf(slot);
  bool changed = false;
  bool ok = false;
  if (type == kTypeString) {
    QNTastr text;
    ok = readString(message, text) == 1;
    const std::string value(text.text(), static_cast<size_t>(text.length()));
    if (ok && (slot.rule == Rule::always || record_.text(f) != value)) {
      record_.setText(f, value);
      changed = true;
    }
  } else if (type == kTypeBlock) {
    uint8_t block[kBlockSize];
    ok = readBlock(message, block, kBlockSize) == 1;
    if (ok) {
      // Blocks are not compared with the stored one: each block received counts as a change and
      // leads to a flash write.
      record_.setBlock(f, block);
      changed = true;
    }
  } else {
    // Signed and unsigned values share this variable, as the record keeps both as 32 bits: -1 is
    // held as 0xFFFFFFFF, and encodeOne casts it back.
    uint32_t value = 0;
    if (type == kTypeSigned) {
      int32_t v = 0;
      ok = readSlong(message, v) == 1;
      value = static_cast<uint32_t>(v);
    } else {
      ok = readUlong(message, value) == 1;
    }
    // When ntp_ answers false the record keeps its zone, yet the variable still counts as taken
    // and 1 is returned.
    if (ok && slot.id == V::TIMEZONE) {
      // The time zone belongs to the clock keeper; the record follows its verdict.
      changed = ntp_.setTimezone(static_cast<int32_t>(value));
      if (changed) record_.setNumber(f, value);
    } else if (ok && (slot.rule == Rule::always || record_.number(f) != value)) {
      record_.setNumber(f, value);
      changed = true;
    }
  }
  if (!ok) {
    logLine(3, "Variable type mismatch with ID " + std::to_string(slot.id));
    return -1;
  }
  // The record must hold the new value before this point, because sideEffect reads from the record
  // and not from the message.
  if (changed) markChanged();
  sideEffect(slot.id, changed);
  return 1;
}

// Passes a stored value on to the parts that work with it. The name, group and WLAN cases do not
// ask for changed: their slots use Rule::always, so it is true for them anyway.
void MyStore::sideEffect(int32_t id, bool changed) {
  switch (id) {
    case V::DEVNAME:
    // The DHCP name is built from both the device name and the group, so either one renews it.
    case V::TAVIXGROUP: setWlanDhcpName(); break;
    case V::NTPSERVER:
      if (changed) {
        ntp_.setServer(record_.text(R::kNtpServer));
        logLine(1, "New NTP server: [" + record_.text(R::kNtpServer) + "]");
      }
      break;
    case V::WIFIPROTO:
      net_.setWlanProtocol(NetConfig::kWlan0, record_.number(R::kWlanProtocol));
      break;
    case V::WIFIESSID: net_.setEssid(NetConfig::kWlan0, record_.text(R::kWlanEssid)); break;
    case V::WIFIKEY: net_.setKey(NetConfig::kWlan0, record_.text(R::kWlanKey)); break;
    case V::STREAMIFC:
      if (changed)
        logLine(1, std::string("Streaming device changed to: ") +
                       streamingName(record_.number(R::kStreamInterface)));
      break;
    default: break;
  }
}

// These values go to net_ and not into the record, so markChanged is not called. net_ tracks its
// own changes, which applyVariables and poll ask for through liveChanged and changeStamp.
int MyStore::storeNetVar(int32_t id, QNTudpcommMsg& message) {
  const NetVar* var = netVarOf(id);
  if (var == nullptr) return 0;
  if (var->what == NetVar::dhcp) {
    int32_t v = 0;
    if (readSlong(message, v) != 1) {
      logLine(3, "Variable type mismatch with ID " + std::to_string(id));
      return -1;
    }
    // Any value other than 0 switches DHCP on.
    net_.setDhcp(var->port, v != 0);
    return 1;
  }
  uint32_t v = 0;
  if (readUlong(message, v) != 1) {
    logLine(3, "Variable type mismatch with ID " + std::to_string(id));
    return -1;
  }
  // Exactly one of these three applies, as dhcp has already returned above.
  if (var->what == NetVar::address) net_.setAddress(var->port, v);
  if (var->what == NetVar::netmask) net_.setNetmask(var->port, v);
  if (var->what == NetVar::gateway) net_.setGateway(var->port, v);
  return 1;
}

int MyStore::storeSerialNumber(QNTudpcommMsg& message) {
  QNTastr text;
  if (readString(message, text) != 1) {
    logLine(3, "Variable type mismatch with ID " + std::to_string(V::SERIALNUM));
    return -1;
  }
  const std::string value(text.text(), static_cast<size_t>(text.length()));
  // The hub sends the serial number with its other variables, so an equal text ends here and
  // spares the EEPROM a write.
  if (value == serialNumber_) return 1;
  QNTethEeprom eeprom;
  eeprom.open(kEepromInterface);
  const int written = eeprom.writeIdString(value.c_str(), kEepromWriteMagic);
  eeprom.close();
  if (written < 0) {
    // The old value stays, so the same text sent again tries the write again.
    logLine(1, "Cannot write serial number to EEPROM, error " + std::to_string(written));
    // A failed write still counts as taken: -1 is kept for a value that could not be read from the
    // message.
    return 1;
  }
  serialNumber_ = value;
  return 1;
}

// Device "desk" in group "lab" gives "desk_lab_wifi"; with both empty the name is still "__wifi".
// Both texts can come from a message, so the log shows them escaped.
void MyStore::setWlanDhcpName() {
  const std::string name =
      record_.text(R::kDeviceName) + "_" + record_.text(R::kDirectoryGroup) + "_wifi";
  logLine(1, "Wifi/WLAN DHCP name set to <" + platform::escapeLine(name) + ">");
  net_.setDhcpName(NetConfig::kWlan0, name);
}

// The counterpart of storeVar. It picks the type from the same table, so a value goes out in the
// form in which it is accepted back.
void MyStore::encodeOne(int32_t id, QNTudpcommMsg& message) {
  if (const VarSlot* slot = slotOf(id)) {
    const R::Field f = slot->field;
    const uint32_t type = typeOf(*slot);
    if (type == kTypeString) {
      writeString(message, id, QNTastr(record_.text(f).c_str()));
    } else if (type == kTypeBlock) {
      writeBlock(message, id, record_.block(f), kBlockSize);
    } else if (type == kTypeSigned) {
      writeSlong(message, id, static_cast<int32_t>(record_.number(f)));
    } else {
      writeUlong(message, id, record_.number(f));
    }
    return;
  }
  if (id == V::SERIALNUM) {
    writeString(message, id, QNTastr(serialNumber_.c_str()));
    return;
  }
  const NetVar* var = netVarOf(id);
  // An id known neither to the record nor to the network table adds nothing to the message.
  if (var == nullptr) return;
  switch (var->what) {
    case NetVar::address: writeUlong(message, id, net_.address(var->port)); break;
    case NetVar::netmask: writeUlong(message, id, net_.netmask(var->port)); break;
    case NetVar::gateway: writeUlong(message, id, net_.gateway(var->port)); break;
    case NetVar::dhcp: writeSlong(message, id, net_.dhcp(var->port)); break;
  }
}

// The logged length includes the header, which message.length() leaves out, so it can be compared
// with the capacity of a datagram.
void MyStore::encodeAll(QNTudpcommMsg& message) {
  for (int32_t id : kInitialOrder) encodeOne(id, message);
  logLine(1,
          "All vars result in length " + std::to_string(message.length() + message.headerSize()));
}

// ---- messages derived from stored variables ---------------------------------

void MyStore::send(int destination, QNTudpcommMsg& message) {
  // The store also works without a link; its messages are then dropped silently.
  if (link_ == nullptr) return;
  // A datagram lost on the way is not sent again: the hub and the processes ask anew.
  (void)link_->sendMsg(message, destination);
}

void MyStore::encodeRegistration(QNTudpcommMsg& message) {
  // The sense is turned round on the way: a stored 0 is sent as 1, anything else as 0.
  const uint32_t visibility = record_.number(R::kVisibility) == 0 ? 1 : 0;
  message.putU32(ipd_tel_register);
  message.putString(record_.text(R::kDeviceName).c_str());
  message.putString(record_.text(R::kDirectoryGroup).c_str());
  message.putString(record_.text(R::kGroupPassword).c_str());
  message.putU32(1).putU32(visibility).putU32(1);
}

void MyStore::registerDevice() {
  // The log names the device and the group but leaves out the group password, which the message
  // does carry.
  logLine(1, "Registering dev(" + record_.text(R::kDeviceName) + ") grp(" +
                 record_.text(R::kDirectoryGroup) + ")");
  QNTudpcommMsg message(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  encodeRegistration(message);
  send(kTelephony, message);
}

// True means out holds a complete message to send; with false nothing was added to it.
bool MyStore::presenceChanged(uint32_t mask, QNTudpcommMsg& out) {
  if (!PresenceLatch::update(presence_, mask)) return false;
  std::string host = record_.text(R::kDirectoryServer);
  if (host.empty()) return false;
  int32_t port = kDefaultDirectoryPort;
  // The last colon splits the host from the port: "host:5000" gives "host" and 5000. A colon in
  // first place does not count, so the host name cannot become empty.
  const size_t colon = host.rfind(':');
  if (colon != std::string::npos && colon > 0) {
    const std::string digits = host.substr(colon + 1);
    char* end = nullptr;
    // strtol would also take leading blanks and a sign, hence the separate test for digits. A
    // number too large for long comes back as the largest long and fails the upper limit. "host:0"
    // and "host:70000" thus both get the default port, and the text after the colon is cut off all
    // the same.
    const long value = std::strtol(digits.c_str(), &end, 10);
    // A port that is not a number in 1..65535 falls back to the default.
    const bool number = !digits.empty() && *end == '\0' &&
                        digits.find_first_not_of("0123456789") == std::string::npos;
    port = number && value >= 1 && value <= 65535 ? static_cast<int32_t>(value)
                                                  : kDefaultDirectoryPort;
    host.resize(colon);
  }
  logLine(1, "Set Tavix server to " + host + ":" + std::to_string(port));
  out.putU32(ipd_codec_setServer);
  out.putString(host.c_str());
  out.putU16(static_cast<uint16_t>(port));
  return true;
}

void MyStore::clientPresence(uint32_t mask) {
  QNTudpcommMsg message(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  if (presenceChanged(mask, message)) send(kCodec, message);
}

// The message carries two version texts and the index of the one that is running. A message cut
// short or an index above 1 leaves the version known so far.
void MyStore::softwareVersions(QNTudpcommMsg& message) {
  QNTastr versions[2];
  uint32_t index = 0;
  if (!message.getAstr(versions[0]) || !message.getAstr(versions[1]) || !message.getU32(index))
    return;
  if (index <= 1) executedVersion_ = versions[index];
}

void MyStore::lockRootLogin() {
  // The null pointer passes no password at all, which is different from an empty one. A failure is
  // logged but not returned to the caller.
  const int result = setShadowPassword("root", nullptr);
  if (result != 0) logLine(2, "ERROR: Cannot disable SSH login, code= " + std::to_string(result));
}

// The variables go first, then the phonebook in a message of its own. If no list could be read or
// made, the second message holds nothing but its code.
void MyStore::sendInitialSet() {
  QNTudpcommMsg message(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  message.putU32(ipd_core_sysvarUpdate);
  encodeAll(message);
  send(0, message);
  QNTudpcommMsg buddies(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  buddies.putU32(ipd_core_buddyList);
  (void)readBuddiesOrDefault(buddies);  // logs a list it could not read or make
  send(0, buddies);
}

// ---- timer --------------------------------------------------------------------

void MyStore::poll(int64_t now) {
  // now must come from the same clock as the stamps, since their difference decides. With writing
  // switched off by a factory reset, changes stay in memory.
  if (writeEnabled_) {
    // Counted from the first change, so changes that follow within the delay share one flash
    // write.
    if (configChangedAt_ != 0 && now - configChangedAt_ > kWriteDelayUs) writeRecord();
    // Live files whose last write failed are tried again.
    if (liveWriteFailed_ && net_.liveChanged()) writeLiveFiles();
    if (net_.changeStamp() != 0 && now - net_.changeStamp() > kWriteDelayUs) writeFlashFiles();
  }
  if (ntp_.isDue(now)) {
    const int r = ntp_.evaluate(now);
    if (r != 0) {
      QNTudpcommMsg message(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
      // The result 0 means nothing to report, so the status codes begin at 1 and are sent less
      // one: 1 goes out as 0, 2 as 1.
      message.putU32(ipd_stor_ntpStatus).putU32(static_cast<uint32_t>(r - 1));
      send(kUI, message);
    }
  }
}

// ---- the phonebook file -------------------------------------------------------

int MyStore::writeBuddies(const BuddyList& list) {
  // Returns 1 when the list is in flash and 0 otherwise. With 0 the previous phonebook file is
  // still in place.
  const std::string temporary = folder_ + kBuddyTemporaryFile;
  const std::string target = buddyPath();
  // The records are made in memory and replace the file in one synced step, so a
  // crash leaves either the old or the complete new phonebook.
  QNTbyteArray bytes;
  QNTwriteSer3buf out(bytes);
  const int code = list.writeSerial3(out);
  // The list is turned into bytes before any file is opened, so an error here leaves the flash
  // untouched.
  if (code != 0) {
    buddyFailure("Cannot write new buddy list, error " + std::to_string(code));
    return 0;
  }
  QNTsyncedFile file;
  if (file.create(platform::unitPath(temporary)) != QNTsyncedFile::kOk) {
    buddyFailure("Cannot create buddy list temp file");
    return 0;
  }
  file.write(bytes.data(), static_cast<size_t>(bytes.length()));
  switch (file.commit(platform::unitPath(target))) {
    case QNTsyncedFile::kOk:
      logLine(1,
              "Buddy list saved to " + target + ", " + std::to_string(list.count()) + " entries");
      return 1;
    case QNTsyncedFile::kCannotRename:
      buddyFailure("Cannot rename " + temporary + " to " + target);
      return 0;
    default:
      buddyFailure("Cannot write new buddy list, error " +
                   std::to_string(QNNserial3Error::kShortWrite));
      return 0;
  }
}

// Silent during retries: writePendingBuddies has announced them once, and the same failure would
// otherwise fill the log.
void MyStore::buddyFailure(const std::string& text) {
  if (!buddyRetrying_) logLine(2, text);
}

// Returns 1 with the list added to the message, or 0 with the message untouched and buddies_
// empty. readBuddiesOrDefault depends on this, as it passes the same message in twice.
int MyStore::readBuddies(QNTudpcommMsg& message) {
  buddies_.clear();
  std::string path = buddyPath();
  QNTreadSer3fil in;
  (void)in.open(path.c_str());  // no file yet is the normal case, asked below
  if (in.isOpen()) {
    // A file that opens but cannot be read ends the attempt. The old format is tried only when the
    // new file does not open, so a damaged phonebook is not quietly replaced by an outdated one.
    const int code = buddies_.readSerial3(in);
    if (code != 0) {
      logLine(2, "Cannot read new buddy file, error " + std::to_string(code));
      buddies_.clear();
      return 0;
    }
  } else {
    path = folder_ + kOldBuddyFile;
    QNTfilein old;
    (void)old.open(path.c_str());  // a file that did not open has no size, reported below
    // Stays -1 when the file did not open or could not be read, so one test below covers both.
    int64_t size = -1;
    char* bytes = old.size() >= 0 ? old.readAllAlloc(&size) : nullptr;
    if (size < 0) {
      // The array belongs to this method, so each way out frees it; deleting a null pointer does
      // nothing.
      delete[] bytes;
      logLine(2, "Cannot read old buddy list from " + path);
      return 0;
    }
    const int code =
        buddies_.loadV2(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(size));
    delete[] bytes;
    if (code != 0) {
      logLine(2, "Cannot dissect old V2 buddy file, error " + std::to_string(code));
      buddies_.clear();
      return 0;
    }
  }
  logLine(1, std::to_string(buddies_.count()) + " buddies read from " + path);
  buddies_.encode(message);
  return 1;
}

// Returns the new name, or an empty text when there is no file or it cannot be renamed. Moving the
// file away keeps its contents from being overwritten by the default list.
std::string MyStore::keepUnreadableBuddies() {
  const std::string path = buddyPath();
  if (::access(platform::unitPath(path).c_str(), F_OK) != 0) return {};
  const std::string kept = unusedName(path + kUnreadableSuffix);
  if (std::rename(platform::unitPath(path).c_str(), platform::unitPath(kept).c_str()) != 0)
    return {};
  logLine(2, "Unreadable buddy list kept as " + kept);
  return kept;
}

// A second read after writing the defaults checks that the new file can really be used, and fills
// the message from it.
int MyStore::readBuddiesOrDefault(QNTudpcommMsg& message) {
  if (readBuddies(message) == 1) return 1;
  logLine(2, "Buddy list read failed -> create default list");
  keepUnreadableBuddies();
  writeDefaultBuddies();
  if (readBuddies(message) == 1) return 1;
  logLine(2, "Buddy list read failed TWICE!");
  return 0;
}

// Writes directly and not through queueBuddies: readBuddiesOrDefault reads the file straight
// afterwards, and factoryDefaults calls this when writing is already switched off.
void MyStore::writeDefaultBuddies() {
  BuddyList list;
  Buddy buddy;
  buddy.clear();
  buddy.setRvcp("BriselIP10", "public");
  buddy.setGroupPassword(publicGroupPassword());
  buddy.nickname = "Varkon Line";
  list.add(buddy);
  buddy.setRvcp("euroline", "public");
  buddy.setGroupPassword(publicGroupPassword());
  buddy.nickname = "Euro Line";
  list.add(buddy);
  if (writeBuddies(list) == 1) logLine(1, "Default buddy list written.");
}

void MyStore::receiveBuddyList(QNTudpcommMsg& message) {
  // Decoded into a list of its own, so a damaged message does not disturb a list that is waiting
  // to be written.
  BuddyList list;
  const int code = list.decode(message);
  if (code != 0) {
    logLine(2, "Cannot extract buddy list, error " + std::to_string(code));
    return;
  }
  if (!writeEnabled_) {
    // After a factory reset the flash keeps the defaults until the next start.
    logLine(1, "Buddy list not saved: factory defaults are pending a restart");
    return;
  }
  queueBuddies(list);
}

// Collects lists that arrive close together and writes only the newest. done is told whether its
// own list reached flash, so it gets false when a newer list takes its place.
void MyStore::queueBuddies(const BuddyList& list, WriteDone done) {
  // With no timer or no loop nothing would write the list later, so it is written now and done is
  // called before the return.
  if (buddyTimer_ == nullptr || buddyTimer_->loop() == nullptr) {
    const bool written = writeBuddies(list) == 1;
    if (done) done(written);
    return;
  }
  WriteDone replaced = std::move(pendingDone_);
  pendingBuddies_ = list;
  pendingDone_ = std::move(done);
  // A burst keeps the first deadline, so lists keep reaching flash while it lasts.
  if (!buddiesPending_) buddiesDueAt_ = clock_() + kBuddyWritePauseUs;
  buddiesPending_ = true;
  armDeferred();
  // Called last, when the new list is fully in place, so a callback that queues another list finds
  // a consistent state.
  if (replaced) replaced(false);
}

void MyStore::writePendingBuddies() {
  if (!buddiesPending_) return;
  const bool written = writeBuddies(pendingBuddies_) == 1;
  // Both the list and its callback are kept for the retry, so done is not called yet. Without a
  // loop, or with writing switched off, there is no retry: the list is given up and done gets
  // false.
  if (!written && writeEnabled_ && onLoop()) {
    // A full flash keeps the list: it is written once space returns.
    if (!buddyRetrying_)
      logLine(2, "Buddy list not saved: tried again every " + std::to_string(kBuddyRetryUs / 1000) +
                     " ms until it is");
    // Set only after the first failure has been logged, because this flag is what silences the
    // later ones.
    buddyRetrying_ = true;
    buddiesDueAt_ = clock_() + kBuddyRetryUs;
    armDeferred();
    return;
  }
  buddyRetrying_ = false;
  buddiesPending_ = false;
  pendingBuddies_.clear();
  // The callback is taken out and the state cleared before it runs, so it may queue a new list. A
  // moved-from callback need not be empty, hence the explicit reset.
  WriteDone done = std::move(pendingDone_);
  pendingDone_ = {};
  armDeferred();
  if (done) done(written);
}

// The timer may exist without being attached to a loop, so both are checked.
bool MyStore::onLoop() const { return buddyTimer_ != nullptr && buddyTimer_->loop() != nullptr; }

// 0 means nothing is waiting and must not win the comparison: a phonebook due at 900 and live
// files due at 500 give 500, but with no live files the answer is 900.
int64_t MyStore::nextDeferred() const {
  const int64_t buddies = buddiesPending_ ? buddiesDueAt_ : 0;
  if (buddies == 0) return liveDueAt_;
  if (liveDueAt_ == 0) return buddies;
  return std::min(buddies, liveDueAt_);
}

void MyStore::armDeferred() {
  if (onLoop()) buddyTimer_->setDeadline(nextDeferred());
}

// Writes what is due and returns the next deadline, or 0 when nothing is left. The return value is
// worked out last, because a failed phonebook write sets a new deadline.
int64_t MyStore::writeDeferred(int64_t now) {
  if (buddiesPending_ && now >= buddiesDueAt_) writePendingBuddies();
  if (liveDueAt_ != 0 && now >= liveDueAt_) {
    // The change may have been written by poll or taken back in the meantime; then only the
    // deadline is dropped.
    if (net_.liveChanged())
      writeLiveFiles();
    else
      liveDueAt_ = 0;
  }
  return nextDeferred();
}

void MyStore::setAside(const std::string& path, const std::string& suffix) {
  // A file that is not there is simply not set aside.
  std::rename(platform::unitPath(path).c_str(), platform::unitPath(path + suffix).c_str());
}

void MyStore::factoryDefaults(uint32_t options) {
  // Comes first, so that neither poll nor the destructor writes the old record back to the place
  // it is moved away from below. Only the next start builds the default record.
  writeEnabled_ = false;
  // A list waiting for its pause would undo the reset of the phonebook.
  if (buddiesPending_) {
    buddiesPending_ = false;
    buddyRetrying_ = false;
    pendingBuddies_.clear();
    WriteDone done = std::move(pendingDone_);
    pendingDone_ = {};
    armDeferred();
    if (done) done(false);
  }
  // The old-format file is renamed too, or it would be read again should the new one ever be
  // missing. The current phonebook is simply replaced by the default list.
  if ((options & kKeepPhonebook) == 0) {
    setAside(folder_ + kOldBuddyFile, kSetAsideSuffix);
    writeDefaultBuddies();
  }
  // The history and the record are set aside whatever the options say.
  setAside(folder_ + kHistoryFile, kSetAsideSuffix);
  setAside(recordPath(), kSetAsideSuffix);
  if ((options & kKeepNetwork) == 0) {
    setAside(net_.flashInterfacesPath(), kSetAsideSuffix);
    net_.setDefaults();
    // Written at once, because poll no longer writes flash files after a reset.
    if (net_.writeFlash(true) != 0) logLine(3, "Cannot write " + net_.flashInterfacesPath());
  }
  if ((options & kNoReboot) == 0) {
    QNTudpcommMsg message(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
    // The -1 goes out as 0xFFFFFFFF.
    message.putU32(ipd_html_reboot).putU32(static_cast<uint32_t>(-1));
    send(kHTML, message);
  }
  logLine(1, "Settings reverted to factory defaults (option " + std::to_string(options) + ")");
}

// ---- time and the settings dump ------------------------------------------------

void MyStore::setDefaultNtp() {
  // Fills in only an empty field, so a server that was set is kept.
  if (!record_.text(R::kNtpServer).empty()) return;
  const char* host = QNNntpServers::kDefaultHost;
  record_.setText(R::kNtpServer, host);
  // A pending change keeps its stamp no longer: the record goes out 10 to 13 s from now.
  const int64_t now = clock_();
  configChangedAt_ = now != 0 ? now : 1;
  QNTudpcommMsg message(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  message.putU32(ipd_core_sysvarUpdate);
  writeString(message, 14, QNTastr(host));
  send(0, message);
  // The record was set directly and not through storeRecordVar, so sideEffect does not run and the
  // clock keeper must be told here.
  ntp_.setServer(host);
  logLine(1, std::string("New default NTP server: ") + host);
}

void MyStore::dumpSettings(const ConfigRecord& record, QNTprint& out) {
  SettingsDump::printRecord(record, out);
}

// Adds what the record does not hold: the serial number from the EEPROM and the version reported
// by softwareVersions, which is empty until that message arrives.
void MyStore::writeSettingsDump(QNTprint& out) {
  out << "---- System variable settings:" << QNmNl;
  dumpSettings(record_, out);
  out << "---- Misc other info:" << QNmNl;
  out << "Serial number       : '" << serialNumber_.c_str() << "'" << QNmNl;
  out << "Executed version    : '" << executedVersion_.text() << "'" << QNmNl;
}

bool MyStore::settingsDump(const std::string& file) {
  const std::string shown = platform::escapeLine(file);  // the name came in a message
  // The check uses the name as received, while the log lines show the escaped form.
  if (!QNFisTmpFileName(file)) {
    logLine(3, "Settings dump refused: " + shown + " is not a file in /tmp");
    return false;
  }
  QNTfileReplacer target;
  FILE* stream = target.create(file);
  if (stream == nullptr) {
    logLine(3, "Cannot write settings dump to " + shown);
    return false;
  }
  bool written = false;
  {
    // The inner block ends the life of the text file before the commit below, so the stream is no
    // longer in use when the file takes its final name.
    QNTtextfile text(stream);
    writeSettingsDump(text);
    // Buffered text may fail to reach the file only at close, for example on a full disk, so the
    // result decides whether the dump may be committed.
    written = text.close() == 0;
  }
  if (!written || !target.commit()) {
    logLine(3, "Cannot write settings dump to " + shown);
    return false;
  }
  logLine(1, "Settings dump written to " + shown);
  return true;
}
