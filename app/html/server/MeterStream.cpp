/*
 * Turns a request for the meter path into a running stream. The query is read first, then the
 * connection is taken from the request and wrapped in a client object for the meter thread. The
 * HTTP side gets a null response in every case, so a refusal shows only as a line in the error
 * log.
 */
#include "html/server/MeterStream.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "QNFTlib/http/QNThttpRequest.h"
#include "html/server/PageHost.h"
#include "html/server/R7MeterThread.h"

namespace {

constexpr uint16_t kDefaultIntervalMs = 1000;

// A decimal number as the C library reads one (leading blanks and sign, digits up to the
// first other character, 0 without digits); out of range, the nearest 64-bit value.
long long decimal(const char* text) {
  return text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
}

}  // namespace

QNThttpResponse* handleTlrRequest(QNThttpRequest& request, const char* path, PageHost& host) {
  const std::string_view view(path != nullptr ? path : "");
  if (view.starts_with("/mtr")) {
    // The match is by prefix, so the four characters skipped are certain to be there.
    startMeterStream(request, path + 4, host);
  } else if (view.starts_with("/tlrp")) {
    R7MeterThread::errorLine("html::tlClient: Not implemented");
  }
  return nullptr;
}

void startMeterStream(QNThttpRequest& request, const char*, PageHost& host) {
  const void* meters = host.meterBlock();
  // Checked before the connection is taken, so that without meters the request still has it.
  if (meters == nullptr) {
    R7MeterThread::errorLine("html::tlClient: No Meters");
    return;
  }
  uint16_t interval = kDefaultIntervalMs;
  long long duration = -1;
  for (int i = 0; i < request.argumentCount(); ++i) {
    const QNThttpRequest::Argument argument = request.argument(i);
    if (argument.name == nullptr) continue;
    if (std::strcmp(argument.name, "duration") == 0) {
      duration = decimal(argument.value);
    } else if (std::strcmp(argument.name, "interval") == 0) {
      // Keeps the low 16 bits only: 70000 is passed on as 4464. If a name occurs twice, the later
      // value wins.
      interval = static_cast<uint16_t>(static_cast<unsigned long long>(decimal(argument.value)));
    }
  }
  QNTtcpSocket socket;
  if (!request.takeConnection(socket)) {
    R7MeterThread::errorLine("html::tlClient: Failed to transfer socket");
    return;
  }
  auto* client = new R7MeterConn(socket, duration, interval);
  R7MeterThread& thread = R7MeterThread::instance(meters);
  thread.setMeters(meters);
  (void)thread.registerClient(client);
}
