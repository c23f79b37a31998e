/*
 * Sends arbitrary bytes to the HTTP request parser in pieces, so that a piece can end anywhere in
 * the request, with posted data going to memory targets. Once the input is used up or a piece is
 * refused, the texts the request holds are walked to their ends.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "QNFTlib/http/QNThttpPostMem.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpServer.h"
#include "QNFTlib/http/QNThttpValueParams.h"

namespace {

// Targets in memory, bounded, as an application would keep form fields.
class FuzzServer : public QNThttpServer {
 public:
  QNThttpResponse* getResponse(QNThttpRequest&) override { return nullptr; }
  QNThttpPostBase* getPostTarget(QNThttpRequest& request) override {
    auto* target = new QNThttpPostMem(request);
    target->setLimit(1 << 16);
    return target;
  }
};

void touch(const char* text) {
  // The strlen is the check itself, reading every byte up to the NUL; null passes.
  if (text != nullptr && std::strlen(text) > (1u << 30)) std::abort();
}

}  // namespace

// The first byte picks the block size; the rest is the request as it arrives. Every
// accessor is read afterwards.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  // With 3 here and 7 request bytes, the pieces are 3, 3 and 1; zero sends everything at once.
  const size_t block = data[0] == 0 ? size : data[0];
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  FuzzServer server;
  QNThttpRequest request(&server, QNTsockAddr());
  for (size_t at = 0; at < length; at += block) {
    const size_t n = length - at < block ? length - at : block;
    const int result = request.appendData(text + at, static_cast<int>(n));
    // Leaves only the loop, so the accessors below also run on a half-parsed request.
    if (result < 0 || result == QNThttpRequest::kFailed) break;
  }
  touch(request.url());
  touch(request.methodText());
  touch(request.contentTypeText());
  for (int i = 0; i < request.headerCount(); ++i) {
    const char* value = nullptr;
    touch(request.header(i, &value));
    touch(value);
  }
  for (int i = 0; i < request.argumentCount(); ++i) touch(request.argument(i).value);
  if (request.parseAuthorization()) {
    touch(request.user());
    touch(request.password());
  }
  QNThttpValueParams params;
  params.parse(request.contentTypeText());
  touch(params.param("boundary"));
  return 0;
}
