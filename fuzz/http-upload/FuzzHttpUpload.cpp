/*
 * Wraps the input in a multipart POST request and runs it through the request parser twice, with
 * the body in one call and then in small blocks, aborting if the two runs disagree. While parsing,
 * the server hands out a memory target for each part asked for and notes its disposition; decode
 * then copies both into plain strings for comparison.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QNFTlib/http/QNThttpPostMem.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpServer.h"

namespace {

class CollectingServer : public QNThttpServer {
 public:
  QNThttpResponse* getResponse(QNThttpRequest&) override { return nullptr; }
  QNThttpPostBase* getPostTarget(QNThttpRequest& request) override {
    auto* target = new QNThttpPostMem(request);
    targets.push_back(target);
    const char* disposition = request.partHeader().disposition();
    // A missing disposition is kept as an empty string, so both lists stay in step.
    dispositions.push_back(disposition != nullptr ? disposition : "");
    return target;
  }
  std::vector<QNThttpPostMem*> targets;
  std::vector<std::string> dispositions;
};

struct Decoded {
  bool complete = false;
  std::vector<std::string> parts;
  std::vector<std::string> dispositions;
};

// Feeds the multipart body in blocks of the given size (0: whole).
Decoded decode(const std::string& body, size_t block) {
  const std::string head =
      "POST /up HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=Bnd\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  CollectingServer server;
  QNThttpRequest request(&server, QNTsockAddr());
  Decoded decoded;
  int result = request.appendData(head.data(), static_cast<int>(head.size()));
  if (block == 0) block = body.size() > 0 ? body.size() : 1;
  for (size_t at = 0; at < body.size() && result == QNThttpRequest::kReceivingBody; at += block) {
    // The last block is cut to what is left: 10 bytes in blocks of 4 go as 4, 4 and 2.
    const size_t n = body.size() - at < block ? body.size() - at : block;
    result = request.appendData(body.data() + at, static_cast<int>(n));
    // Completion counts only in the call that delivers the last body byte; a split run ending
    // sooner stays incomplete.
    decoded.complete = result == QNThttpRequest::kCompleteWithBody && at + n == body.size();
  }
  for (QNThttpPostMem* target : server.targets)
    decoded.parts.emplace_back(target->data(), static_cast<size_t>(target->length()));
  decoded.dispositions = server.dispositions;
  return decoded;
}

}  // namespace

// A multipart body decoded whole and in small blocks must give the same parts: the
// boundary and the end marker may arrive split anywhere.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4000) return 0;
  // The first byte sets the block size, 1 to 16: 35 gives 4.
  const size_t block = 1 + data[0] % 16;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const Decoded whole = decode(body, 0);
  const Decoded split = decode(body, block);
  if (whole.complete != split.complete) std::abort();
  // Parts of incomplete runs are not compared.
  if (whole.complete && (whole.parts != split.parts || whole.dispositions != split.dispositions))
    std::abort();
  return 0;
}
