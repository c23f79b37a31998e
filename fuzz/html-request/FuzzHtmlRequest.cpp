#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpResponse.h"
#include "app/common/IPClogger.h"
#include "html/server/ORVANEserver.h"
#include "html/vars/HVmanager.h"

namespace {

// One web application for the whole run, with a password set.
struct WebApp {
  WebApp() {
    (void)vars.assign("PASSWD", "s3cret");
    (void)vars.clearChanged();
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

// The first byte picks the block size; the rest is a request as a browser or an attacker
// sends it to the web process. Whatever answer the application gives is read out whole.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const size_t block = data[0] == 0 ? size : data[0];
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  ORVANEserver& web = server();
  QNThttpRequest request(&web, QNTsockAddr());
  for (size_t at = 0; at < length; at += block) {
    const size_t n = length - at < block ? length - at : block;
    const int result = request.appendData(text + at, static_cast<int>(n));
    if (result < 0 || result == QNThttpRequest::kFailed) return 0;
  }
  if (!request.isComplete()) return 0;
  QNThttpResponse* response = web.getResponse(request);
  if (response == nullptr) return 0;
  for (int64_t total = 0; total < (1 << 26);) {
    int32_t count = 0;
    const uint8_t* bytes = response->data(count);
    if (bytes == nullptr || count <= 0) break;
    response->consume(count);
    total += count;
  }
  delete response;
  return 0;
}
