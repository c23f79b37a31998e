// The web process's system variables (the 74 objects of the web table, registered in
// its order) and the state the web interface shows besides them: the phonebook, the
// call history, the call record, the stream statistics of both directions and the SIP
// registration status, the JSON documents of the page scripts with their cached texts,
// and the browser connection of a directory query while it waits for its answers. It
// sends variable changes, network reconfigurations and registration requests to the hub
// through the core-link client it is given. Not the
// core-link client (MyHtmlClient feeds it) and not thread-safe: the select loop's thread
// owns it. The variable objects are process-wide, so one manager exists per process.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/tessline/QNTrxStats.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "QNFTlib/time/QNTti64.h"
#include "app/common/BuddyList.h"
#include "app/common/CallHistoryBase.h"
#include "app/common/CodingProfiles.h"
#include "app/common/LogBudget.h"
#include "html/jzon/Array.h"
#include "html/jzon/Object.h"
#include "html/jzon/Writer.h"
#include "html/vars/ParkedQuery.h"

class QNTsvarBlock;
class QNTsvarBase;
class QNTudpClient;
class QNTselFDSET;
class QNTudpcommMsg;

// One direction's stream statistics.
struct StreamStats {
  QNTrxStats stats;
  uint32_t codec = 0;
  uint32_t sampleRate = 0;
  uint32_t channels = 0;
};

class HVmanager : public QNTsvarManager {
 public:
  static constexpr int kCodecValues = 5;
  static constexpr int kCodecCapacity = 4000;
  static constexpr int kCodecHeaderRoom = 8;

  HVmanager();
  ~HVmanager() override;

  // Applies a received message 15 (cursor behind the code): the number applied, or a
  // negative code (logged with the offending id).
  int decodeUpdate(QNTudpcommMsg& message);
  // 1 assigned, 0 no variable of that name, -1 the variable refused the text.
  int assign(const char* name, const char* text);
  // Name lookup ignores case.
  QNTsvarBase* findVarByName(const char* name) const;
  QNTastr textByName(const char* name) const;
  QNTastr textById(int32_t id) const;
  // Sends the queued changes as one message 15, only when at least one is queued.
  void sendChanged();
  // 3 UMTS, 2 WiFi, 1 WAN, 0 LAN settings changed, else -1 (flags not cleared).
  int networkChangeMode() const;
  bool registrationChanged() const;
  void sendNetReconfigure(uint32_t mode);
  void sendRegisterRequest();
  // 1 when profile n (1-based) was applied.
  int selectProfile(int32_t n);
  void getCodecSettings(int32_t values[kCodecValues]) const;
  int setCodecSettings(const int32_t values[kCodecValues]);
  int applyCallCodecSettings(const int32_t values[kCodecValues]);
  void reapplyCallCodecSettings();
  void setSipStatus(uint32_t status);
  // Message 25 (cursor behind the code): the decoder's result, 0 on success.
  int decodeBuddyList(QNTudpcommMsg& message);
  // Message 6 (cursor behind the code). The entries it refuses make one line, with
  // their count, within the refusal budget (whose count line the loop's timer tells).
  void updatePeerStatus(QNTudpcommMsg& message, int64_t now, QNTselFDSET* loop);
  void updatePeerStatus(QNTudpcommMsg& message) {
    updatePeerStatus(message, tickClock_ ? tickClock_() : QNFtickUs(), nullptr);
  }
  void listVariables(QNTprint& out);

  // The JSON documents of the web pages' scripts. The peers text is rebuilt only after
  // a phonebook change and the history text only after the file was reloaded (at most
  // once a second), unless forced; the connection statistics are built every time.
  void printPeersJson(QNTprint& printer, bool force);
  void printHistoryJson(QNTprint& printer, bool force);
  void printConnectionStatsJson(QNTprint& printer);
  Jzon::Object callJson() const;
  static Jzon::Object statsJson(const StreamStats& stats);
  // The monotonic clock of the call duration (tests fix one).
  void setTickClock(std::function<int64_t()> clock) { tickClock_ = std::move(clock); }

  // The browser connection of a directory query, waiting for its answer. Parking closes
  // the one parked before without another byte; false only for no connection.
  bool parkSocket(ParkedQuery* socket);
  bool hasParkedRequest() const { return parkedSocket_ != nullptr; }
  ParkedQuery* parkedSocket() const { return parkedSocket_.get(); }
  // Closes and forgets the parked connection at once.
  void dropParkedSocket();
  // Writes an answer list on the parked connection (the header block before the first),
  // or, without a writer, the error header when none went out yet and then the end:
  // true when the answer was written and the connection stays parked.
  bool sendServerResponse(Jzon::Writer* writer);
  void addGroup(const char* name);
  void addDevice(const char* name, const char* group, int32_t status);
  // A parked query that got no answer in time is answered as an error.
  void parkedQueryTimedOut(ParkedQuery* socket);
  // A connection that failed or finished its last bytes.
  void releaseSocket(ParkedQuery* socket);
  // What a parked query of this manager tells it: parkedQueryTimedOut, releaseSocket.
  const ParkedQuery::Keeper& queryKeeper() const { return queryKeeper_; }

  void setCoreClient(QNTudpClient* client) { coreClient_ = client; }
  QNTudpClient* coreClient() const { return coreClient_; }
  QNTprint& log() { return log_; }

  StreamStats rcvStats;
  StreamStats xmtStats;
  QNTastr callStatus{"Not connected"};
  QNTastr callPeer;
  uint64_t connectTick = 0;
  uint8_t callIdle = 0;
  CodingProfiles profiles;
  BuddyList buddies;
  CallHistoryBase history;
  int32_t callCodec[kCodecValues] = {-1, 0, 0, 0, 0};
  uint32_t sipStatus = 0;
  QNTti64 sipStatusTime;
  QNTansiToXml escaper;
  Jzon::Array peersArray;
  Jzon::Array historyArray;
  Jzon::Array groupsArray;
  Jzon::Array devicesArray;
  Jzon::Writer peersWriter{peersArray, Jzon::indentedStyle};
  Jzon::Writer historyWriter{historyArray, Jzon::indentedStyle};
  Jzon::Writer groupsWriter{groupsArray, Jzon::indentedStyle};
  Jzon::Writer devicesWriter{devicesArray, Jzon::indentedStyle};
  uint8_t peersDirty = 1;
  uint8_t headerSent = 0;

 private:
  void logLine(const std::string& text);
  bool anyChanged(std::initializer_list<int32_t> ids) const;
  QNTprint log_;
  // The lines about refused parts of messages from outside: a few a second.
  LogBudget refusals_{[this](int, const std::string& text) { logLine(text); }, 1, "",
                      " more lines of refused message entries not logged"};
  QNTudpClient* coreClient_ = nullptr;
  std::function<int64_t()> tickClock_;
  ParkedQuery::Keeper queryKeeper_{[this](ParkedQuery* socket) { parkedQueryTimedOut(socket); },
                                   [this](ParkedQuery* socket) { releaseSocket(socket); }};
  std::unique_ptr<ParkedQuery> parkedSocket_;
  // Ended connections that still deliver their last bytes before they close.
  std::vector<std::unique_ptr<ParkedQuery>> closingSockets_;
};

// Sets one byte of a block variable from a form field named after it: the field is the
// exact name followed by one or two decimal digits (the index). The result of setByte,
// or 0 for any other field or a value that is no decimal number.
int assignIndexedVar(QNTsvarBlock& variable, const char* field, const char* value);
// The form field of one byte: the name followed by the index in decimal.
QNTastr indexedVarName(const QNTsvarBase& variable, int index);
