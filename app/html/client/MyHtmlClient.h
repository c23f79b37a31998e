// The web process's end of the core link (client type HTML): it keeps the unit's status
// that the pages show (interfaces, AES/EBU input, parallel port, serial device, WiFi
// scan, notices, call events, registration), feeds the variable manager, answers the
// software questions of a shell, reports both banks' versions, checks the boot manager
// and carries out bank changes and reboots. Not the variable manager (HVmanager) and not
// thread-safe: the select loop's thread owns it.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "QNFTlib/time/QNTti64.h"
#include "app/common/AESinfo.h"
#include "app/common/HubClient.h"
#include "app/common/IfcStatus.h"
#include "app/common/WifiScanResult.h"
#include "html/vars/WebText.h"

class ClientHost;
class HVmanager;
class IPClogger;
class QNTvknFlashLayout;

class MyHtmlClient : public HubClient, public QNTselRcv {
 public:
  static constexpr int kMeterKey = 0x76135902;
  static constexpr uint32_t kMeterSize = 16;
  static constexpr int kMaxNotices = 100;
  static constexpr int64_t kUserInfoAgeUs = 3'600'000'000LL;
  static constexpr int kRebootDelaySeconds = 5;

  struct Uinfo {
    QNTti64 time;
    QNTastr text;
  };
  using Clock = std::function<QNTti64()>;

  explicit MyHtmlClient(IPClogger& log);
  ~MyHtmlClient() override;

  bool onReceive(int64_t now) override;
  // Handles one message whose cursor stands at its code.
  void dispatch(QNTudpcommMsg& message, int64_t now);
  void sendVersionNumbers();
  void checkBootManager();
  void selectBankAndReboot(int32_t bank, bool reboot);
  void addUserInfo(const char* text);
  void addNotice(const char* text, uint64_t time);
  // The three lines of the bank report (message 156).
  std::string bankText() const;

  // The parts above the core link that it hands on to (the relay and the server).
  void setHost(ClientHost* host) { host_ = host; }
  void setVars(HVmanager* v) { vars = v; }
  void setFlashLayout(QNTvknFlashLayout* layout) { flashLayout = layout; }
  // The UTC clock of notices and user information (tests inject one).
  void setClock(Clock clock) { clock_ = std::move(clock); }

  uint8_t coreLost = 0;
  // Variable updates (message 15) received so far.
  uint32_t sysvarUpdates = 0;
  HVmanager* vars = nullptr;
  QNTvknFlashLayout* flashLayout = nullptr;
  IfcStatus ifcStatus[4];
  uint32_t ppInputs = 0;
  uint32_t ppOutputs = 0;
  QNTastr rs232Text{"Not installed"};
  std::list<QNTastr> notices;
  AESinfo aesInfo;
  uint32_t regServerIp = 0;
  QNTastr regServerName;
  uint32_t inputState = 0;
  std::list<Uinfo> userInfos;
  std::vector<WifiScanResult> wifiList;
  QNTsharedMem meterShare;

 private:
  void logLine(int level, const std::string& text);
  void reply(QNTudpcommMsg& message, uint32_t code, const std::string& text);
  void callEvent(QNTudpcommMsg& message, int64_t now);
  void wifiScan(QNTudpcommMsg& message);
  void registered(QNTudpcommMsg& message);
  void directoryList(QNTudpcommMsg& message, bool withStatus);
  QNTastr escape(const std::string& text);
  IPClogger* log_;
  ClientHost* host_ = nullptr;
  QNTansiToXml escaper_;
  Clock clock_;
};
