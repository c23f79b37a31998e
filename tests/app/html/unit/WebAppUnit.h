// The web unit of the harness with its password set, and curl against it: what the
// tests of the running web application share.
#pragma once
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {

inline constexpr uint32_t kSysvarUpdate = 15;
inline constexpr const char* kBase = "http://127.0.0.1:80";

inline std::string textItem(int32_t id, const std::string& text) {
  return u32(static_cast<uint32_t>(id)) + u32('s') + text + '\0';
}

struct Reply {
  std::string code;  // "000": closed without an answer
  std::string header;
  std::string body;
};

// One request through curl as it stands (--path-as-is), extra arguments before the URL.
inline Reply curl(const std::string& path, std::vector<std::string> extra = {}) {
  std::vector<std::string> argv{"curl", "-s", "-g", "--path-as-is", "--max-time",
                                "5",    "-D", "-",  "-w",           "\n%{http_code}"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(std::string(kBase) + path);
  const std::string out = commandOutput(argv);
  Reply reply;
  const size_t codeAt = out.rfind('\n');
  reply.code = codeAt == std::string::npos ? out : out.substr(codeAt + 1);
  const std::string all = codeAt == std::string::npos ? "" : out.substr(0, codeAt);
  const size_t split = all.find("\r\n\r\n");
  reply.header = split == std::string::npos ? all : all.substr(0, split + 4);
  reply.body = split == std::string::npos ? "" : all.substr(split + 4);
  return reply;
}

// The folder of the set-up script's playwright-core (its node_modules inside), "" when it
// is not there: ORVANE_TOOLS_DIR, else the build tree's tools, else the default build's.
inline std::string playwrightDir() {
  std::vector<std::string> candidates;
  if (const char* tools = std::getenv("ORVANE_TOOLS_DIR")) candidates.push_back(tools);
  candidates.push_back(QN_BINARY_DIR "/tools");
  candidates.push_back(QN_SOURCE_DIR "/build/tools");
  for (const std::string& tools : candidates) {
    struct stat st {};
    const std::string marker = tools + "/playwright/node_modules/playwright-core/package.json";
    if (stat(marker.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return tools + "/playwright";
  }
  return "";
}

inline const std::vector<std::string> kAuth{"-u", "admin:s3cret"};

class WebApp : public ::testing::Test {
 protected:
  void start() {
    using namespace std::chrono_literals;
    unit_ = std::make_unique<WebUnit>();
    UnitDriver& shell = unit_->driver();
    ASSERT_TRUE(shell.attached());
    ASSERT_TRUE(shell.send(kSysvarUpdate, textItem(0, "s3cret") + textItem(2, "Studio_A")));
    ASSERT_TRUE(waitUntil(
        "the password in html", [] { return curl("/system", kAuth).code == "200"; }, 10s));
  }
  std::unique_ptr<WebUnit> unit_;
};

}  // namespace qntest
