// The setup wizard (window 31): leads a new unit through its basic configuration with one
// question per screen (streaming interface, audio source, SIP registration, web access
// through the LAN port, DHCP or fixed addresses, the WiFi network and key, the UMTS/EVDO
// parameters, the TL streams, the SIP account and the device name) and writes every
// answer in one go at the end. Until then nothing reaches the system: leaving the wizard
// keeps its step and its answers for the next visit.
//
// The window is rebuilt for every step. A step change happens inside the key of one of
// the step's own controls, so the previous step's controls are taken off the window at
// once but deleted only after that key has been handled.
// Single-threaded: it lives on the user interface's select loop.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/WifiScanResult.h"
#include "app/ui/framework/R7win.h"
#include "graphics/GRCfont.h"
#include "widgets/QNTtlStrmMgrBase.h"

class QNTudpcommMsg;
class SSIDlist2;
class TLrcvSelect2;
class TLxmtSelect2;
class WICcIPnumber2sv;
class WICcMultiText1svU;
class WICcTextbox2sv;

class R7winWizard : public R7win {
 public:
  static constexpr int32_t kId = 31;
  static constexpr int32_t kSteps = 17;
  static constexpr int32_t kEndStep = 16;
  // Help ids of "Continue..." on the welcome step, of "Exit Wizard", of the TL audio
  // choice and of the TL transmit entry.
  static constexpr int32_t kWelcomeHelp = 63;
  static constexpr int32_t kExitHelp = 64;
  static constexpr int32_t kTlAudioHelp = 65;
  static constexpr int32_t kTlNumberHelp = 66;
  // The board logic whose first identification byte tells the AES/EBU variant.
  static constexpr uint16_t kBoardIdPort = 0xD000;
  static constexpr uint8_t kAesBoardType = 2;
  // The one message with every answer: header room and payload room.
  static constexpr int kMessageHeader = 8;
  static constexpr int kMessageRoom = 4000;
  // The UMTS/EVDO providers of the country selector, item i standing for i.
  static constexpr const char* kUmtsCountries =
      ":Germany:South Africa:USA:Provider 'Orange':Use 'Dial Number'";
  static constexpr const char* kUmtsProtocols = ":CDMA:GPRS";

  // Streaming interfaces and audio sources as the answers hold them.
  enum Interface : int32_t { kWiredLan = 0, kWiredWan = 1, kWifi = 2, kUmts = 3 };
  enum AudioSource : int32_t { kAnalog = 0, kTlAudio = 1, kAesEbu = 2 };

  // What the wizard asks, and the system variables the answers come from and go to.
  struct Answers {
    int32_t interface = kWiredLan;
    int32_t audioSource = kAnalog;
    bool tlAudio = false;
    bool webAccess = false;
    bool lanDhcp = false;
    bool wanDhcp = false;
    bool sipRegistration = false;
    uint32_t lan[4] = {};  // address, mask, gateway, DNS
    uint32_t wan[4] = {};
    QNTastr wifiName;
    QNTastr wifiKey;
    uint32_t wifiEncryption = 0;
    uint32_t umtsCountry = 0;
    uint32_t umtsProtocol = 0;
    QNTastr umts[5];  // dial number, PIN, account name, account password, provider URL
    int32_t tlTransmit = 0;
    int32_t tlReceive = 0;
    QNTastr deviceName;
    QNTastr sipServer;
    QNTastr sipUser;
    QNTastr sipPassword;
  };

  explicit R7winWizard(R7sysifc* sysifc);
  ~R7winWizard() override;

  // Taking the focus marks setup as done (variable 79 = 1), applied or not.
  bool setFocus(bool on) override;
  // Frees the controls of steps left during the key.
  void onKey(WICkeyMsg& message, bool toAgent) override;
  // The flow: one step's answer, then the next step.
  void onButton(WICcButtonBase* button, int event) override;

  // Rebuilds the window for step n; nothing when n is shown already.
  void showStep(int32_t n);
  // The last WiFi scan; the scan step's list follows at once.
  void setNetworks(const QNTvector<WifiScanResult>& results);
  // The last TL stream display list; the receive step's list follows at once.
  void setStreams(const QNTvector<QNTtlStrmMgrBase::STI>& list);
  // Writes every answer to the system: one message 15, the same values to the user
  // interface's own variables, the registration and the interface restarts.
  void apply();
  // The message apply sends (code 15 and the items); mask: the interfaces to restart.
  void buildMessage(QNTudpcommMsg& message, uint32_t& mask) const;
  // The current values of the answers' variables; a failing read keeps the answer.
  void loadAnswers();

  int32_t step = -1;
  bool aesHardware = false;
  bool answersLoaded = false;
  Answers answers;
  QNTvector<WifiScanResult> networks;
  QNTvector<QNTtlStrmMgrBase::STI> streams;

  // The current step's controls the flow reads; null outside their step.
  WICcButtonBase* exitButton = nullptr;
  WICcButtonBase* choices[4] = {};
  WICcIPnumber2sv* addressEntries[4] = {};
  SSIDlist2* networkList = nullptr;
  WICcTextbox2sv* keyEntry = nullptr;
  WICcMultiText1svU* countrySelector = nullptr;
  WICcMultiText1svU* protocolSelector = nullptr;
  WICcTextbox2sv* umtsEntries[5] = {};
  TLxmtSelect2* transmitEntry = nullptr;
  TLrcvSelect2* receiveList = nullptr;
  WICcTextbox2sv* sipEntries[3] = {};
  WICcTextbox2sv* nameEntry = nullptr;

 private:
  using Owned = std::vector<std::unique_ptr<WICctrlBase>>;

  void clearStep();
  void buildStep(int32_t n);
  // The pieces of a step, each added to the window.
  void question(const char* text, int32_t height, int32_t width = 245);
  WICcButtonBase* button(const char* caption, const GRCrect& area, Controls& page);
  WICcButtonBase* exitAt(int32_t row, Controls& page);
  void closePage(Controls& page);
  void labelledRow(const char* label, WICctrlBase* control, int32_t row, Controls& page);
  WICcTextbox2sv* textRow(const char* label, const QNTastr& text, int32_t row, Controls& page);
  WICcTextbox2sv* plainEntry(const QNTastr& text, const char* hint, int32_t row, Controls& page);
  WICcMultiText1svU* selectorRow(const char* label, const char* items, uint32_t line, int32_t row,
                                 Controls& page);
  void yesNoStep(const char* text, const char* no);
  void interfaceStep(bool wan);
  void networkStep();
  void umtsStep();
  void transmitStep();
  void receiveStep();
  void sipStep();
  void nameStep();
  void take(WICctrlBase* control);

  // The answers of the step shown, then the step that follows.
  void onChoice(int32_t index);
  void readEntries();
  // The continuations after the port questions and after the network questions.
  void continueA();
  void continueA2();
  void continueB();

  GRCfont labelFont_;
  GRCfont entryFont_;
  Owned controls_;
  // The controls of steps left while a key is being handled.
  Owned retired_;
  int keyDepth_ = 0;
};
