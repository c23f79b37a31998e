// The server's side of the system variables: applying updates to the store, the
// replies to requests, and the checks bound to the validated variables.
#include <cstdio>

#include "CallManager.h"
#include "MyServer.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/hub/QNTudpServerCli.h"
#include "QNFTlib/hub/isPortBindable.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"
#include "app/common/MessageCodes.h"
#include "app/common/QNFsanitizeName.h"

namespace {

constexpr int64_t kHighestPort = 65535;
constexpr uint32_t kSipDefaultPort = 5060;
constexpr uint32_t kPushDefaultPort = 9150;
constexpr int kPushPorts = 4;
// The configuration record keeps this many characters of the device name.
constexpr int kDeviceNameLength = 30;

// The port validators probe only a value that differs from the stored one: an update
// that leaves the port as it is stores the same value whatever a probe finds (the
// rejection gives the old value back), and the port is often busy with the very
// server that uses it.
//
// Free when a fresh TCP and a fresh UDP socket could both be bound to it. A value that
// is no port at all counts as taken, never as the port its low bits name.
// reuse: probe as a listening server binds (the web server does).
bool isPortFree(int64_t port, bool reuse = false) {
  if (port < 1 || port > kHighestPort) return false;
  const auto bindable = reuse ? isPortBindableReusing : isPortBindable;
  const bool tcp = bindable(static_cast<uint16_t>(port), QNNportProbe::kStream);
  const bool udp = bindable(static_cast<uint16_t>(port), QNNportProbe::kDatagram);
  return tcp && udp;
}

QNTastr numberText(int64_t value) {
  QNTastrs text;
  text << static_cast<long long>(value);
  return text;
}

}  // namespace

void MyServer::bindValidators() {
  varstore_.sipPort().setValidator([this](uint32_t v) { return validateSipPort(v); });
  varstore_.listenPort().setValidator([this](int32_t v) { return validateListenPort(v); });
  varstore_.httpPort().setValidator([this](int32_t v) { return validateHttpPort(v); });
  varstore_.pushPort().setValidator([this](uint32_t v) { return validatePushPort(v); });
  varstore_.devName().setValidator([this](const QNTastrc& text) { return validateRvcpName(text); });
  varstore_.autoRedial().setValidator([this](uint32_t v) { return onRedialSetting(v); });
}

int MyServer::decodeVariables(QNTudpcommMsg& msg, const QNTsvarManager::Applied& applied) {
  int32_t badId = -1;
  const int result = varstore_.decode(msg, badId, false, applied);
  if (result == 0 || result == QNNsvarError::kCorrected) return result;
  QNTastrs text;
  text << badId << " has incorrect type, error " << result;
  logLine(text, 3);
  std::printf(
      "\r\n----------------- Core -----------------\r\n"
      "Variable %d has incorrect type, error %d\r\n"
      "----------------------------------------\r\n\r\n\r\n",
      static_cast<int>(badId), result);
  std::fflush(stdout);
  return result;
}

bool MyServer::isRequestPremature() {
  if (varstore_.initialSetReceived()) return false;
  logLine("Premature variable request ignored!");
  return true;
}

void MyServer::sendAllVariables(QNTudpServerCli& to) {
  if (isRequestPremature()) return;
  QNTudpcommMsg& reply = newMsg();
  reply.putU32(ipd_core_sysvarUpdate);
  varstore_.encodeAll(reply);
  QNTastrs text;
  text << "All " << varstore_.count() << " variables returned in msg of size "
       << reply.length() + QNTudpcommHeader::kSize;
  logLine(text);
  (void)to.sendMsg(reply, 0);
}

void MyServer::sendRequestedVariables(QNTudpServerCli& to, QNTudpcommMsg& request) {
  if (isRequestPremature()) return;
  // The request lies in the buffer the reply is built in: copy it first.
  QNTudpcommMsg ids(0, request.length() > 0 ? request.length() : 1);
  ids.copyPayload(request);
  ids.skip(request.readPos());
  QNTudpcommMsg& reply = newMsg();
  reply.putU32(ipd_core_sysvarUpdate);
  varstore_.encodeRequested(ids, reply);
  (void)to.sendMsg(reply, 0);
}

void MyServer::logChange(const char* label, const QNTastrc& oldValue, const QNTastrc& newValue) {
  QNTastrs text;
  text << label << " chg: [" << oldValue.text() << "] -> [" << newValue.text() << "]";
  logLine(text);
}

void MyServer::logRejected(const char* label, const QNTastrc& oldValue) {
  QNTastrs text;
  text << label << " rejected to " << oldValue.text();
  logLine(text);
}

uint32_t MyServer::validateSipPort(uint32_t value) {
  const uint32_t old = varstore_.sipPort().get();
  logChange("SIP port", numberText(old), numberText(value));
  if (value == old || isPortFree(value == 0 ? kSipDefaultPort : value)) return value;
  logRejected("SIP port", numberText(old));
  return old;
}

int32_t MyServer::validateListenPort(int32_t value) {
  const int32_t old = varstore_.listenPort().get();
  logChange("Listen port", numberText(old), numberText(value));
  if (value == old || value == 0 || isPortFree(value)) return value;
  logRejected("Listen port", numberText(old));
  return old;
}

int32_t MyServer::validateHttpPort(int32_t value) {
  const int32_t old = varstore_.httpPort().get();
  logChange("HTTP port", numberText(old), numberText(value));
  // The stored value of the first set is taken as it is: the web server reports a busy
  // port itself, and a correction here would be stored for good.
  if (!varstore_.initialSetReceived()) return value;
  if (value == old || (value != 0 && isPortFree(value, true))) return value;
  logRejected("HTTP port", numberText(old));
  return old;
}

uint32_t MyServer::validatePushPort(uint32_t value) {
  const uint32_t old = varstore_.pushPort().get();
  logChange("Push port", numberText(old), numberText(value));
  if (value == old) return value;
  const int64_t first = value == 0 ? kPushDefaultPort : value;
  bool free = true;
  for (int i = 0; i < kPushPorts && free; ++i) free = isPortFree(first + i);
  if (free || (first == kPushDefaultPort && !varstore_.initialSetReceived())) return value;
  logRejected("Push port", numberText(old));
  return old;
}

QNTastr MyServer::validateRvcpName(const QNTastrc& text) {
  if (!varstore_.initialSetReceived()) return QNTastr(text);
  const QNTastr old = varstore_.devName().get();
  logChange("RVCP name", old, text);
  QNTastr name = QNFsanitizeName(text.text());
  if (name.length() > kDeviceNameLength) name.setLength(kDeviceNameLength);
  if (name.equals(text)) return name;
  QNTastrs line;
  line << "RVCP name fixed to [" << name.text() << "]";
  logLine(line);
  return name;
}

uint32_t MyServer::onRedialSetting(uint32_t value) {
  redialSetting_ = value;
  if (theCallManager != nullptr) theCallManager->setRedialCount(static_cast<int32_t>(value));
  return value;
}
