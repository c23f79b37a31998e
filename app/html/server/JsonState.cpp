// The JSON state of the web pages' scripts under "/json/".
#include <cstring>
#include <string_view>

#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "app/common/CodecMode.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/vars/HVmanager.h"

namespace {

constexpr int kStatusOk = 2;
constexpr int kStatusNotFound = 20;
constexpr int kMimeJson = 12;

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// The three open documents come first; the phonebook and the history need the
// password, and a refused request gets an empty 404 rather than a challenge.
QNThttpRstring* jsonResponse(PageHost& host, QNThttpRequest& request, const char* path) {
  const char* forceValue = request.argValue("force");
  const bool force = forceValue != nullptr && std::strcmp(forceValue, "true") == 0;
  const std::string_view view(path);
  auto* response = new QNThttpRstring();
  int status = kStatusOk;
  if (startsWith(view, "/connection_stats")) {
    host.vars()->printConnectionStatsJson(*response);
  } else if (startsWith(view, "/bitrates")) {
    CodecMode::printBitratesJson(*response);
  } else if (startsWith(view, "/profiles")) {
    host.vars()->profiles.printJson(*response);
  } else if (!host.checkAccess(request)) {
    status = kStatusNotFound;
  } else if (startsWith(view, "/peers")) {
    host.vars()->printPeersJson(*response, force);
  } else if (startsWith(view, "/history")) {
    host.vars()->printHistoryJson(*response, force);
  }
  response->setHeader(kMimeJson, status);
  return response;
}
