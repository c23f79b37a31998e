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
    QNThttpResponse* response = respond ? respond(request) : nullptr;
    // The targets go with their request: the next request starts a new list.
    parts.clear();
    return response;
  }
  QNThttpPostBase* getPostTarget(QNThttpRequest& request) override {
    if (refuseTargets) return nullptr;
    const QNThttpPartHeader& header = request.partHeader();
    QNThttpPostBase* target = nullptr;
    const char* disposition = header.disposition();
    const bool isFile =
        disposition != nullptr && std::string(disposition).find("filename=") != std::string::npos;
    if (!uploadDirectory.empty() && isFile) {
      auto* file = new QNThttpPostFile(
          request, (uploadDirectory + "/part" + std::to_string(parts.size())).c_str());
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
  // What the application found in the last upload it accepted.
  std::string lastUpload;
  int memoryLimit = 0;
  int responses = 0;
  bool refuseTargets = false;
};

inline std::string memoryContent(const Part& part) {
  auto* memory = static_cast<QNThttpPostMem*>(part.target);
  return std::string(memory->data(), static_cast<size_t>(memory->length()));
}

inline bool isMemoryPart(const Part& part) {
  return dynamic_cast<QNThttpPostMem*>(part.target) != nullptr;
}

}  // namespace httptest
