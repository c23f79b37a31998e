// A server for the tests: upload targets in memory (or files when asked) and a
// response chosen by a function of the test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "QNFTlib/http/QNThttpPostFile.h"
#include "QNFTlib/http/QNThttpPostMem.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpResponse.h"
#include "QNFTlib/http/QNThttpServer.h"

namespace httptest {

// One part as the application saw it when it created the target.
struct Part {
  std::string contentType;
  std::string disposition;
  QNThttpPostBase* target;
};

class TestServer : public QNThttpServer {
 public:
  QNThttpResponse* getResponse(QNThttpRequest& request) override {
    ++responses;
    return respond ? respond(request) : nullptr;
  }
  QNThttpPostBase* getPostTarget(QNThttpRequest& request) override {
    if (refuseTargets) return nullptr;
    const QNThttpPartHeader& header = request.partHeader();
    QNThttpPostBase* target = nullptr;
    if (!uploadDirectory.empty()) {
      auto* file = new QNThttpPostFile(request, (uploadDirectory + "/part" + std::to_string(parts.size())).c_str());
      file->setRemoveOnDestroy(false);
      target = file;
    } else {
      auto* memory = new QNThttpPostMem(request);
      memory->setLimit(memoryLimit);
      target = memory;
    }
    parts.push_back(Part{header.contentType() ? header.contentType() : "",
                         header.disposition() ? header.disposition() : "", target});
    return target;
  }
  std::FILE* openRequestLog() override {
    return requestLogPath.empty() ? nullptr : std::fopen(requestLogPath.c_str(), "ab");
  }

  std::function<QNThttpResponse*(QNThttpRequest&)> respond;
  std::vector<Part> parts;
  std::string uploadDirectory;
  std::string requestLogPath;
  int memoryLimit = 0;
  int responses = 0;
  bool refuseTargets = false;
};

inline std::string memoryContent(const Part& part) {
  auto* memory = static_cast<QNThttpPostMem*>(part.target);
  return std::string(memory->data(), static_cast<size_t>(memory->length()));
}

}  // namespace httptest
