/*
 * Carries out the fields of a submitted GET form. processGetForm walks through the arguments once:
 * ordinary names are assigned to the web copy of the variables, while names that begin with a
 * small s are matched against special actions. Passwords and coding values are only collected on
 * the way, because they can be judged only as a group after the last argument. At the end the
 * changed variables are sent, followed by the requests that the changes call for.
 */
#include "html/server/GetForm.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/net/QNTethEeprom.h"
#include "QNFTlib/net/QNTmacAddr.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/sysvar/QNTsvarBlock.h"
#include "QNFTlib/text/QNTurlToExtChars.h"
#include "QNFTlib/time/QNNti64CfromText.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "app/common/CodecMode.h"
#include "app/common/CodecTables.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/R7ping.h"
#include "html/vars/HVmanager.h"
#include "html/vars/WebText.h"

// Has external linkage and outlives the request, so the outcome of setting the time can be read
// after the form was processed.
QNTastr setTimeResult;

namespace {

constexpr int kLevelWarning = 3;
constexpr const char* kMacInterface = "usb0";
constexpr int kMacOffset = 1;
constexpr uint32_t kEepromWriteMagic = 0x9500;
constexpr int32_t kFrameSampleRate = 48000;
constexpr int32_t kStereo = 2;

// The coding fields in the order of their values.
enum CodingValue { kProfile, kMode, kMinBr, kMaxBr, kMinBuf, kMaxBuf, kCodingValues };
constexpr int32_t kCodingIds[kCodingValues] = {QNNsysvar::sPROFILE,   QNNsysvar::sENCMODE,
                                               QNNsysvar::sMINBR,     QNNsysvar::sMAXBR,
                                               QNNsysvar::sMINDECBUF, QNNsysvar::sMAXDECBUF};

// An unknown variable reads as 0, the same as one that holds 0.
int32_t numberOf(const HVmanager& vars, int32_t id) {
  const QNTsvarBase* variable = vars.findById(id);
  return variable != nullptr ? formNumber(variable->getText().text()) : 0;
}

void setNumber(HVmanager& vars, int32_t id, int32_t value) {
  if (QNTsvarBase* variable = vars.findById(id))
    (void)variable->setText(QNTastr(std::to_string(value).c_str()));  // clamped there
}

bool isNamed(const HVmanager& vars, int32_t id, const char* name) {
  const QNTsvarBase* variable = vars.findById(id);
  return variable != nullptr && std::strcmp(variable->name(), name) == 0;
}

void logAssign(IPClogger& log, const char* value, const char* name, const std::string& why) {
  log.logLine(kLevelWarning,
              "GET: Cannot assign [" + safeLogText(value) + "] to " + safeLogText(name) + why);
  (void)log.flush(true);
}

// Puts the larger of a pair back in range when the minimum exceeds the maximum: the side
// the user did not change gives way.
void orderPair(int32_t& low, int32_t& high, int32_t currentLow) {
  if (low <= high) return;
  // Example with a current minimum of 64: a submitted pair 64/48 becomes 48/48, because only the
  // maximum was changed; 256/128 becomes 256/256, because the minimum was changed. When both were
  // changed, the maximum follows the minimum.
  if (low == currentLow) {
    low = high;
  } else {
    high = low;
  }
}

// The manual coding settings: mode, bit rates within the mode's range, decoder buffers
// on the table's steps; a change of any makes the profile custom (0).
void applyManualCoding(HVmanager& vars, int32_t values[kCodingValues]) {
  // TXMODE 0 gives two channels and 1 gives one. This runs after the argument loop, so a TXMODE
  // assigned by the same request already counts.
  const int32_t channels = kStereo - numberOf(vars, QNNsysvar::TXMODE);
  setNumber(vars, QNNsysvar::sENCMODE, values[kMode]);
  // The stored minimum is read here as the old value, so the pair has to be ordered before sMINBR
  // is written below.
  orderPair(values[kMinBr], values[kMaxBr], numberOf(vars, QNNsysvar::sMINBR));
  CodecMode mode;
  // The mode must be checked first: the limits asked for next are those of this mode and channel
  // count.
  mode.check(values[kMode], channels);
  const int32_t lowest = mode.minBitrate(), highest = mode.maxBitrate();
  // Moving one side can push it past the other, so both are tested. Example with limits 64 to 256:
  // 32/48 becomes 64/64, and 300/400 becomes 256/256.
  if (values[kMinBr] < lowest) {
    values[kMinBr] = lowest;
    if (values[kMaxBr] < lowest) values[kMaxBr] = lowest;
  }
  if (values[kMaxBr] > highest) {
    values[kMaxBr] = highest;
    if (values[kMinBr] > highest) values[kMinBr] = highest;
  }
  setNumber(vars, QNNsysvar::sMINBR, values[kMinBr]);
  setNumber(vars, QNNsysvar::sMAXBR, values[kMaxBr]);
  orderPair(values[kMinBuf], values[kMaxBuf], numberOf(vars, QNNsysvar::sMINDECBUF));
  const auto frameMs = static_cast<int32_t>(QNFframeDurationMs(values[kMode], kFrameSampleRate, 1));
  setNumber(vars, QNNsysvar::sMINDECBUF, values[kMinBuf]);
  // The maximum is raised to a table step that also covers at least one frame of the chosen mode.
  setNumber(vars, QNNsysvar::sMAXDECBUF, decoderBufferStep(frameMs, values[kMaxBuf]));
  // Starts behind the profile itself and relies on the change flags, so resubmitting the same
  // settings keeps the profile. One changed value is enough, hence the early return.
  for (int i = kMode; i < kCodingValues; ++i) {
    const QNTsvarBase* variable = vars.findById(kCodingIds[i]);
    if (variable != nullptr && variable->isChanged()) {
      setNumber(vars, QNNsysvar::sPROFILE, 0);
      return;
    }
  }
}

// Returns the address as a number once it was written, or 0 when the text is no address or the
// write failed. The text is parsed first, so malformed input does not reach the write.
uint64_t writeMacAddress(const char* text) {
  QNTmacAddr address;
  QNTethEeprom eeprom;
  eeprom.open(kMacInterface);
  uint64_t written = 0;
  if (address.fromText(text) == 0 &&
      eeprom.writeMac(kMacOffset, address.toU64(), kEepromWriteMagic) == 0)
    written = address.toU64();
  eeprom.close();
  return written;
}

// sSETTIME: the time to storage, the outcome in setTimeResult.
void setTime(PageHost& host, const char* text);

}  // namespace

int32_t decoderBufferStep(int32_t frameMs, int32_t requestedMs) {
  // Takes the first step, in table order, that is at least as long as both the frame and the
  // request. If none is, the last step of the table is the answer.
  for (int32_t step : kDecoderBuffersMs) {
    if (step >= frameMs && step >= requestedMs) return step;
  }
  return kDecoderBuffersMs[kDecoderBufferSteps - 1];
}

int32_t formNumber(const char* value) {
  // Null, empty text and text without leading digits give 0, and anything after the number is
  // ignored: "12abc" gives 12.
  return static_cast<int32_t>(std::strtol(value != nullptr ? value : "", nullptr, 10));
}

void processGetForm(PageHost& host, GetFormResult& form) {
  // Both start as the untouched text, so a form without password fields changes nothing. If only
  // one field arrives, the other keeps this text and the two differ.
  std::string password1 = kUntouchedPassword, password2 = kUntouchedPassword;
  // -1 means "not submitted", which keeps a submitted 0, such as the user setting, apart from a
  // missing field.
  int32_t coding[kCodingValues] = {-1, -1, -1, -1, -1, -1};
  // Stands as the result unless an sPING argument replaces it.
  host.setResultText("Invalid GET parameters!");
  // Browsers send a form's blanks as '+'.
  host.urlDecoder().plusAsSpace = true;
  const QNThttpRequest& request = form.request;
  const char* url = request.url() != nullptr ? request.url() : "";
  for (int i = 0; i < request.argumentCount(); ++i) {
    const QNThttpRequest::Argument argument = request.argument(i);
    const char* name = argument.name != nullptr ? argument.name : "";
    (void)host.urlDecoder().convert(argument.value != nullptr ? argument.value : "", '?');
    // Copied, because the decoder is used again for the next argument and the passwords are needed
    // after the loop.
    const std::string value = host.urlDecoder().result();
    // The first letter decides the path: an ordinary name ends here, with a warning if it is
    // unknown (0) or refused (negative).
    if (name[0] != 's') {
      const int result = host.vars()->assign(name, value.c_str());
      if (result == 0) logAssign(*host.log(), value.c_str(), name, ": Unknown variable");
      if (result < 0)
        logAssign(*host.log(), value.c_str(), name, ": Error " + std::to_string(result));
      continue;
    }
    if (std::strcmp(name, "sCOMMIT0") == 0) {
      // The order of the conditions matters: the swap is tried only when the executing bank is not
      // yet the boot bank, and the versions are reported again only after a successful swap.
      if (host.flashLayout() != nullptr &&
          host.flashLayout()->executingBank() != host.flashLayout()->bootBank() &&
          host.flashLayout()->swapBootBank(false) == 0 && host.htmlClient() != nullptr)
        host.htmlClient()->sendVersionNumbers();
      continue;
    }
    if (std::strcmp(name, "sSETTIME") == 0) {
      setTime(host, value.c_str());
      continue;
    }
    if (std::strcmp(name, "sPASSWD1") == 0) {
      password1 = value;
      continue;
    }
    if (std::strcmp(name, "sPASSWD2") == 0) {
      password2 = value;
      continue;
    }
    if (std::strncmp(name, "sPPINPUT", 8) == 0 || std::strncmp(name, "sPPOUTPUT", 9) == 0) {
      // The inputs are tried first, and the outputs only when that gave 0. Any result but 1 falls
      // through to the tests below and ends as an unknown special variable.
      auto* inputs = dynamic_cast<QNTsvarBlock*>(host.vars()->findById(QNNsysvar::sPPINPUT));
      auto* outputs = dynamic_cast<QNTsvarBlock*>(host.vars()->findById(QNNsysvar::sPPOUTPUT));
      int result = inputs != nullptr ? assignIndexedVar(*inputs, name, value.c_str()) : 0;
      if (result == 0 && outputs != nullptr)
        result = assignIndexedVar(*outputs, name, value.c_str());
      if (result == 1) continue;
    }
    if (std::strcmp(name, "sREBOOT") == 0) {
      // Accepted only on the /reboot page; on any other URL the field is ignored without a
      // message.
      if (std::strcmp(url, "/reboot") == 0) host.setRebootBank(formNumber(value.c_str()));
      continue;
    }
    bool coded = false;
    for (int k = 0; k < kCodingValues && !coded; ++k) {
      // The comparison uses the name that the variable itself reports, so the form and the table
      // of variables cannot drift apart.
      if (isNamed(*host.vars(), kCodingIds[k], name)) {
        coding[k] = formNumber(value.c_str());
        coded = true;
      }
    }
    if (coded) continue;
    if (std::strcmp(name, "sMACADDR") == 0) {
      host.setMacWritten(writeMacAddress(value.c_str()));
    } else if (std::strcmp(name, "sPING") == 0) {
      host.setResultText(host.ping().start(host, form.request.peer(), value.c_str()));
    } else if (std::strcmp(name, "sUPDATE") == 0) {
      // Only leaves a mark for the caller; nothing is updated here.
      form.updateRequested = 1;
    } else if (std::strcmp(name, "sUID") != 0) {
      logAssign(*host.log(), value.c_str(), name, ": Unknown special variable");
    }
  }

  // Result 1 means that the two entries differ and the password stays as it was, 2 that they
  // agree. With neither field submitted the result is left alone.
  if (password1 != kUntouchedPassword || password2 != kUntouchedPassword) {
    if (password1 == password2) {
      if (QNTsvarBase* variable = host.vars()->findById(QNNsysvar::PASSWD))
        (void)variable->setText(QNTastr(password1.c_str()));
      form.passwordResult = 2;
    } else {
      form.passwordResult = 1;
    }
  }

  // sPROFILE opens the whole group: without it the other coding fields are dropped. With it all
  // six must be present and not negative, as a partial set could not be ordered or limited
  // sensibly.
  if (coding[kProfile] >= 0) {
    bool complete = coding[kMode] >= 0;
    for (int k = kMinBr; k < kCodingValues; ++k) complete = complete && coding[k] >= 0;
    if (!complete) {
      host.log()->logLine(kLevelWarning, "GET: Codec page: Some values not specified!");
      (void)host.log()->flush(true);
    } else if (host.vars()->selectProfile(coding[kProfile]) != 1) {
      applyManualCoding(*host.vars(), coding);
    }
  }

  // The flags are cleared by the send, so the two questions come first.
  const int mode = host.vars()->networkChangeMode();
  const bool registration = host.vars()->registrationChanged();
  // Values go out before the requests, so that a reconfiguration or registration follows the
  // settings it is about. A negative mode means that no reconfiguration is needed.
  host.vars()->sendChanged();
  if (mode >= 0) host.vars()->sendNetReconfigure(static_cast<uint32_t>(mode));
  if (registration) host.vars()->sendRegisterRequest();
}

namespace {

void setTime(PageHost& host, const char* text) {
  // The success text coming back as the field's value is no new time: it clears the outcome and
  // sends nothing.
  if (std::strcmp(text, kTimeSetText) == 0) {
    setTimeResult = QNTastr();
    return;
  }
  // An empty field leaves the previous outcome standing.
  if (*text == '\0') return;
  const QNNti64conv::CfromText parsed(text);
  // A time of 0 counts as unreadable as well. The outcome then repeats the input behind a question
  // mark: "abc" becomes "? abc".
  if (parsed.error != 0 || parsed.time == 0) {
    setTimeResult = QNTastr((std::string("? ") + text).c_str());
    return;
  }
  setTimeResult = QNTastr(kTimeSetText);
  if (host.htmlClient() == nullptr) return;
  QNTudpcommMsg& message = host.htmlClient()->newMsg();
  // The operation code goes first, then the time as 64 bits; the message is addressed to the
  // storage client.
  message.putU32(ipd_stor_setTime).putU64(static_cast<uint64_t>(parsed.time));
  (void)host.htmlClient()->sendMsg(message, QNNclientType::kStorage);  // the user can set it again
}

}  // namespace
