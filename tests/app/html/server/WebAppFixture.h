// The web application in-process on a prepared unit root: the web content installed in
// the web directory (the working directory while a test runs), the simulated flash
// examined, the unit named and its password set. Requests are parsed from their bytes and
// answered as the HTTP server would; a response is read out whole.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpResponse.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "app/common/IPClogger.h"
#include "html/server/ORVANEserver.h"
#include "html/vars/HVmanager.h"
#include "support/UnitRoot.h"

namespace qntest {

// The variable objects belong to the process, so one manager serves every case.
inline HVmanager& webVars() {
  static HVmanager manager;
  return manager;
}

struct Answer {
  bool none = false;  // no response now
  std::string header;
  std::string body;
};

// Takes the response's bytes as a connection would and frees it.
inline Answer readOut(QNThttpResponse* response) {
  Answer answer;
  if (response == nullptr) {
    answer.none = true;
    return answer;
  }
  answer.header = response->headerText();
  if (response->hasHeader()) {
    std::string all;
    for (;;) {
      int32_t count = 0;
      const uint8_t* bytes = response->data(count);
      if (bytes == nullptr || count <= 0) break;
      all.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
      response->consume(count);
    }
    answer.body = all.substr(answer.header.size());
  }
  delete response;
  return answer;
}

class WebAppTest : public ::testing::Test {
 protected:
  static constexpr const char* kWebDir = "/flash/dovuvez/current/html";
  static constexpr const char* kPassword = "s3cret";
  static constexpr int32_t kPartitions[QNTvknFlashLayout::kPartitionCount] = {1, 2, 5, 6};

  void SetUp() override {
    int status = -1;
    (void)commandOutput({"bash", QN_SOURCE_DIR "/scripts/prepare-web-root.sh", root_.path()},
                        &status);
    ASSERT_EQ(0, status);
    char here[4096];
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    previousDir_ = here;
    ASSERT_EQ(0, chdir(root_.real(kWebDir).c_str()));
    webVars().assign("PASSWD", kPassword);
    webVars().assign("DEVNAME", "Studio A");
    (void)webVars().clearChanged();
  }
  void TearDown() override { (void)chdir(previousDir_.c_str()); }

  ORVANEserver& server() {
    if (!server_) {
      (void)flash_.examine("", kPartitions, -1);
      server_ = std::make_unique<ORVANEserver>(webVars(), log_);
      server_->setFlashLayout(&flash_);
    }
    return *server_;
  }

  // The request's bytes as they came ("\r\n" added to each line, a blank line at the
  // end). A POST carries parts (multipart()) or an empty form. A request that fails
  // while it arrives is closed: no header.
  Answer ask(const std::string& method, const std::string& target, const std::string& fields = "",
             const std::string& parts = "") {
    std::string head = method + " " + target + " HTTP/1.0\r\n" + fields;
    if (method == "POST") {
      head += parts.empty() ? "Content-Type: application/x-www-form-urlencoded\r\n"
                            : "Content-Type: multipart/form-data; boundary=XyZ\r\n";
      head += "Content-Length: " + std::to_string(parts.size()) + "\r\n";
    }
    const std::string text = head + "\r\n" + parts;
    QNThttpRequest request(&server(), QNTsockAddr());
    (void)request.appendData(text.data(), static_cast<int>(text.size()));
    if (!request.isComplete()) return Answer{};
    return readOut(server().getResponse(request));
  }
  static std::string multipart(const std::string& name, const std::string& value) {
    return "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
           "\r\n--XyZ--\r\n";
  }
  static std::string basic(const std::string& encoded) {
    return "Authorization: Basic " + encoded + "\r\n";
  }
  static std::string base64(const std::string& text) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
      const size_t present = std::min<size_t>(3, text.size() - i);
      uint32_t group = 0;
      for (size_t k = 0; k < 3; ++k)
        group = group << 8 | (k < present ? static_cast<uint8_t>(text[i + k]) : 0u);
      for (size_t k = 0; k < 4; ++k)
        out += k <= present ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
  }
  std::string credentials() { return basic(base64(std::string("admin:") + kPassword)); }

  UnitRoot root_;
  IPClogger log_{"HTML"};
  QNTvknFlashLayout flash_;
  std::unique_ptr<ORVANEserver> server_;
  std::string previousDir_;
};

}  // namespace qntest
