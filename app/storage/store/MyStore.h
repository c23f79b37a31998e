// The configuration store of the unit: the configuration record (dovuvez.conf), the
// network settings and the serial number, kept up to date from the variable updates
// that the hub passes on, encoded as the complete set at start, and written back to
// flash once a change has rested for more than 10 s. Also the registration at the
// directory server and the directory server for the codec, which derive from stored
// variables. Not the core link (TAVIXclient) and not the select loop; the phonebook
// file, factory defaults, settings dump, time and the configuration transfers are
// separate handlers that come with their own pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ConfigRecord.h"
#include "NTPquerier.h"
#include "NetConfig.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/lean/QNTsvarLean.h"
#include "StoreClock.h"
#include "app/common/BuddyList.h"
#include "app/common/PresenceLatch.h"

class IPClogger;
class QNTbyteArray;
class QNTselTim;
class QNTprint;
class QNTudpClient;

class MyStore : public lean::QNTsvarManager {
 public:
  static constexpr const char* kConfigFolder = "/flash/conf/";
  static constexpr const char* kRecordFile = "dovuvez.conf";
  static constexpr const char* kTemporaryFile = "conftmp";
  static constexpr const char* kEepromInterface = "usb0";
  static constexpr uint32_t kEepromWriteMagic = 0x9500;
  static constexpr int64_t kWriteDelayUs = 10'000'000;
  static constexpr uint16_t kDefaultDirectoryPort = 24308;
  static constexpr uint16_t kCpldPort = 0xD000;
  static constexpr int kInitialSetSize = 89;
  // The phonebook files and the files a factory reset sets aside.
  static constexpr const char* kBuddyFile = "buddies2.conf";
  static constexpr const char* kBuddyTemporaryFile = "buddiesTmp";
  static constexpr const char* kOldBuddyFile = "buddies.conf";
  static constexpr const char* kHistoryFile = "history.conf";
  static constexpr const char* kSetAsideSuffix = ".old";
  // An unreadable phonebook is kept beside the new one under this suffix (numbered
  // when taken).
  static constexpr const char* kUnreadableSuffix = ".bad";
  static constexpr int64_t kBuddyWritePauseUs = 1'000'000;
  // Option bits of message 154.
  static constexpr uint32_t kKeepNetwork = 1;
  static constexpr uint32_t kNoReboot = 2;
  static constexpr uint32_t kKeepPhonebook = 4;
  static constexpr const char* kNoticeHead = "Configuration error,\nplease contact support:\n";
  // The notice of a record file too short for its version.
  static constexpr const char* kShortRecordNotice = "dovuvez.conf is short,\ndefaults created.";

  // Process types the store sends to.
  static constexpr int kCodec = 2;
  static constexpr int kUI = 3;
  static constexpr int kTelephony = 6;
  static constexpr int kHTML = 7;

  using LogObserver = std::function<void(int level, const std::string& line)>;

  // link may be null (nothing is sent); clock gives the tick time of change stamps.
  MyStore(const char* folder, QNTudpClient* link, IPClogger& log, StoreClock clock = tickClock());
  ~MyStore() override;

  // Reads dovuvez.conf (defaults, migration) and the flash interfaces file: the
  // notices for the user, empty when all went well.
  std::string readConfig();
  // Writes the bytes as dovuvez.conf through the temporary file: true when replaced.
  bool writeConfig(const uint8_t* data, int length);
  void applyDefaultProfile() { record_.applyDefaultProfile(); }
  static const char* defaultDeviceName() { return "ORVANE"; }

  // Message 15 from the hub.
  void applyVariables(QNTudpcommMsg& message);
  int storeVar(int32_t id, QNTudpcommMsg& message);
  int onUnknownVariable(int32_t id, QNTudpcommMsg& message) override {
    return storeVar(id, message);
  }
  // Appends the 89 items of the initial set.
  void encodeAll(QNTudpcommMsg& message);

  // Message 80 to Telephony.
  void registerDevice();
  void encodeRegistration(QNTudpcommMsg& message);
  // Message 12: true when it completed the latch and message 132 is due (body in out).
  bool presenceChanged(uint32_t mask, QNTudpcommMsg& out);
  void clientPresence(uint32_t mask);
  // Message 115.
  void softwareVersions(QNTudpcommMsg& message);
  void setWlanDhcpName();
  void lockRootLogin();
  // Message 14: the unit has registered; an empty NTP server becomes the default one.
  void setDefaultNtp();
  // Message 153: the clock set to a local time (microseconds since 1601).
  void setUserTime(uint64_t localTime) { ntp_.setUserTime(localTime); }
  // Message 177: the settings dump into a file directly in the unit's /tmp, replaced
  // through a new file; true when written.
  bool settingsDump(const std::string& file);
  void writeSettingsDump(QNTprint& out);
  static void dumpSettings(const ConfigRecord& record, QNTprint& out);

  // ---- configuration export and import (message 172) ----
  // Zip import flag bits.
  static constexpr uint32_t kImportPhonebook = 1;
  static constexpr uint32_t kImportSystem = 2;
  static constexpr uint32_t kImportNetwork = 4;
  // The largest member the zip import takes, far above any real configuration file.
  static constexpr uint64_t kImportMaxMember = 1u << 20;
  // The largest XML import: three parts of that size in base64 lines of 80 characters
  // with their line ends, and room for the frame.
  static constexpr uint64_t kImportMaxXml =
      3 * ((kImportMaxMember + 2) / 3 * 4 / 80 * 82 + 82) + 4096;
  // The errors an import is refused with, as the code of the notice that the asking
  // process gets (beside the zip reader's codes and the phonebook reader's).
  static constexpr int kImportFormatError = -8601;
  static constexpr int kImportBase64Error = -8602;
  static constexpr int kImportTooLarge = -8603;
  static constexpr int kImportBadRecord = -8604;
  static constexpr int kImportBadNetwork = -8605;
  static constexpr int kImportLinkMember = -8606;
  static constexpr const char* kImportRefusedHead = "Configuration not imported:\n";
  // Message 172: file, operation (0 XML export, 1 XML import, 2 zip export, other zip
  // import with a flag word). Exports answer {172, file, operation + 1} to html.
  void configTransfer(QNTudpcommMsg& message);
  // The record, the interfaces file and the phonebook into the file (directly in /tmp):
  // 1 written, 0 not (then no file is left there).
  int exportXml(const std::string& path);
  int exportZip(const std::string& path);
  // Reads an uploaded file (directly in /tmp) and applies its parts.
  void importXml(const std::string& path);
  void importZip(const std::string& path, uint32_t flags);
  // Checks every non-empty part as the start-up readers would take it; when all pass,
  // applies them and tells the hub, else refuses the import whole.
  void applyImported(const QNTbyteArray& phonebook, const QNTbyteArray& system,
                     const QNTbyteArray& network);

  // The 3-s timer's work.
  void poll(int64_t now);
  // The record step of the shutdown as a separate operation.
  void writeIfDirty();

  // Start-up: 15 with the initial set, then 25 with the phonebook.
  void sendInitialSet();

  // ---- the phonebook file ----
  using WriteDone = std::function<void(bool written)>;
  // Replaces buddies2.conf by the list at once (synced): 1 written, 0 not.
  int writeBuddies(const BuddyList& list);
  // Appends the list of buddies2.conf (else buddies.conf) to the message: 1, 0 failed.
  int readBuddies(QNTudpcommMsg& message);
  // readBuddies; when that fails, the unreadable file is set aside, the default list
  // written and read: 1 read, 0 failed twice.
  int readBuddiesOrDefault(QNTudpcommMsg& message);
  void writeDefaultBuddies();
  // Message 25 from the hub: the list is written after the pause.
  void receiveBuddyList(QNTudpcommMsg& message);
  // Writes the list once the pause has passed (at once without a timer on a loop); a
  // list queued meanwhile replaces it (its done sees false). done, if set, gets the
  // write's outcome.
  void queueBuddies(const BuddyList& list, WriteDone done = {});
  // The timer's work: writes the waiting list, if any.
  void writePendingBuddies();
  bool buddiesPending() const { return buddiesPending_; }
  // The loop's timer of the pause; null: lists are written at once.
  void setBuddyTimer(QNTselTim* timer) { buddyTimer_ = timer; }
  std::string buddyPath() const { return folder_ + kBuddyFile; }

  // Message 154: factory settings on flash, persistence off until the next start.
  void factoryDefaults(uint32_t options);

  BuddyList& buddies() { return buddies_; }
  ConfigRecord& record() { return record_; }
  NetConfig& netConfig() { return net_; }
  NTPquerier& ntp() { return ntp_; }
  int64_t configChangedAt() const { return configChangedAt_; }
  bool writeEnabled() const { return writeEnabled_; }
  void setWriteEnabled(bool on) { writeEnabled_ = on; }
  const std::string& serialNumber() const { return serialNumber_; }
  const QNTastr& executedVersion() const { return executedVersion_; }
  const std::string& folder() const { return folder_; }
  std::string recordPath() const { return folder_ + kRecordFile; }
  void setLogObserver(LogObserver observer) { observer_ = std::move(observer); }

 private:
  enum class Rule : uint8_t { compare, always };
  struct VarSlot;
  static const VarSlot* slotOf(int32_t id);

  void logLine(int level, const std::string& text);
  void markChanged();
  int storeRecordVar(const VarSlot& slot, QNTudpcommMsg& message);
  int storeNetVar(int32_t id, QNTudpcommMsg& message);
  int storeSerialNumber(QNTudpcommMsg& message);
  void sideEffect(int32_t id, bool changed);
  void encodeOne(int32_t id, QNTudpcommMsg& message);
  uint8_t cpldType();
  void readRecordFile(std::string& notices, uint8_t lineGain);
  // A record shorter than its version's length: the file kept beside, the missing and
  // cut fields from the factory settings.
  void completeShortRecord(std::string& notices, uint8_t lineGain, int length);
  // path, or path with a number appended when that name is taken.
  static std::string unusedName(const std::string& path);
  void writeRecord();
  void writeLiveFiles();
  void writeFlashFiles();
  void send(int destination, QNTudpcommMsg& message);
  void readSerialNumber();
  void setAside(const std::string& path, const std::string& suffix);
  std::string keepUnreadableBuddies();
  void flushRecordForExport();
  // Logs prefix + reason and sends the notice {40, head + reason, code, time} to the
  // process that asked for the import.
  void refuseImport(int code, const char* prefix, const std::string& reason);
  // Why the imported record or interfaces file would not be taken whole; empty when
  // it would.
  std::string recordFault(const QNTbyteArray& system);
  std::string networkFault(const QNTbyteArray& network);
  bool checkTransferPath(const std::string& path, const char* what);

  ConfigRecord record_;
  NetConfig net_;
  int64_t configChangedAt_ = 0;
  NTPquerier ntp_;
  std::string folder_;
  bool writeEnabled_ = true;
  bool liveWriteFailed_ = false;
  QNTudpClient* link_;
  std::string serialNumber_;
  QNTastr executedVersion_;
  IPClogger& log_;
  StoreClock clock_;
  PresenceLatch presence_{70, 0};
  // The phonebook sent at start, read from flash.
  BuddyList buddies_;
  // The list waiting for the pause of the writer.
  BuddyList pendingBuddies_;
  bool buddiesPending_ = false;
  WriteDone pendingDone_;
  QNTselTim* buddyTimer_ = nullptr;
  LogObserver observer_;
  // The destination of the notice of a refused import: the connection that sent the
  // message 172 being handled, html when that is not known.
  int importAsker_ = kHTML;
};
