#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QNFTlib/http/QNThttpPostMem.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpServer.h"

namespace {

// The updater's build: one target per request, in memory.
class UpdaterServer : public QNThttpServer {
 public:
  UpdaterServer() { setLimits(QNThttpLimits::updater()); }
  QNThttpResponse* getResponse(QNThttpRequest&) override { return nullptr; }
  QNThttpPostBase* getPostTarget(QNThttpRequest& request) override {
    if (target != nullptr) std::abort();  // a body of this build has one part
    target = new QNThttpPostMem(request);
    return target;
  }
  QNThttpPostMem* target = nullptr;
};

struct Outcome {
  int result = 0;
  std::string part;
  std::string form;
  int64_t dataLength = -1;
  bool operator==(const Outcome&) const = default;
};

// Feeds the request in blocks of the given size (0: whole) until it ends or fails.
Outcome parse(const std::string& text, size_t block) {
  UpdaterServer server;
  QNThttpRequest request(&server, QNTsockAddr());
  Outcome outcome;
  if (block == 0) block = text.size();
  for (size_t at = 0; at < text.size(); at += block) {
    const size_t n = text.size() - at < block ? text.size() - at : block;
    outcome.result = request.appendData(text.data() + at, static_cast<int>(n));
    if (outcome.result != QNThttpRequest::kReadingHeader &&
        outcome.result != QNThttpRequest::kReceivingBody)
      break;
  }
  if (server.target != nullptr) {
    outcome.part.assign(server.target->data(), static_cast<size_t>(server.target->length()));
    outcome.dataLength = request.partDataLength();
    // The data passed on never exceed the length the content length left for them.
    if (static_cast<int64_t>(outcome.part.size()) > outcome.dataLength) std::abort();
    if (outcome.dataLength < 0) std::abort();
  }
  if (request.formBody() != nullptr)
    outcome.form.assign(request.formBody()->data(),
                        static_cast<size_t>(request.formBody()->length()));
  if (outcome.form.size() > 50000) std::abort();
  return outcome;
}

}  // namespace

// A request parsed whole and in small blocks must end alike: the same result, the same
// part data and the same form body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8000) return 0;
  const size_t block = 1 + data[0] % 16;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome whole = parse(text, 0);
  const Outcome split = parse(text, block);
  if (!(whole == split)) std::abort();
  return 0;
}
