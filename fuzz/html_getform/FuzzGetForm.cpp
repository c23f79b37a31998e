// Arbitrary query strings into the GET form processing of the web process: whatever the
// fields and values, every argument is handled, the results stay in their ranges and
// nothing reads outside the request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "QNFTlib/http/QNThttpRequest.h"
#include "app/common/IPClogger.h"
#include "html/server/GetForm.h"
#include "html/server/HtmlPage.h"
#include "html/server/ORVANEserver.h"
#include "html/vars/HVmanager.h"

namespace {

struct WebApp {
  WebApp() {
    log.setLogMode(0);
    server = std::make_unique<ORVANEserver>(vars, log);
  }
  HVmanager vars;
  IPClogger log{"HTML"};
  std::unique_ptr<ORVANEserver> server;
};

ORVANEserver& server() {
  static WebApp app;
  return *app.server;
}

}  // namespace

// The first byte picks the page; the rest is the query after its "?".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  static const char* const kPaths[] = {"/system", "/reboot", "/codec", "/network", "/gpio"};
  const char* path = kPaths[data[0] % (sizeof kPaths / sizeof kPaths[0])];
  const std::string query(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string text = std::string("GET ") + path + "?" + query + " HTTP/1.0\r\n\r\n";
  ORVANEserver& web = server();
  QNThttpRequest request(&web, QNTsockAddr());
  const int result = request.appendData(text.data(), static_cast<int>(text.size()));
  if (result < 0 || result == QNThttpRequest::kFailed || !request.isComplete()) return 0;
  GetFormResult form(request);
  processGetForm(web, form);
  if (form.passwordResult < 0 || form.passwordResult > 2) std::abort();
  if (form.updateRequested > 1) std::abort();
  if (setTimeResult.length() > 4096 + 2) std::abort();
  return 0;
}
