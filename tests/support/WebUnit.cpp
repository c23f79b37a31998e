/*
 * Starts a hub, an optional storage program and html as processes on one unit root, and takes them
 * down again. Each start of storage and html is confirmed by a line in the hub's log collector, so
 * the hub has to be up before them. A failed start is a gtest expectation and does not stop the
 * constructor, so a test can go on with a unit that is only partly up.
 */
#include "support/WebUnit.h"

#include <csignal>

#include <gtest/gtest.h>

#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace qntest {

namespace {
const std::vector<std::string> kLogArgs{"-log", "conso", "-logudp", "127.0.0.1"};
constexpr auto kStartDeadline = std::chrono::seconds(15);
}  // namespace

WebUnit::WebUnit(bool withStorage, bool waitForWeb) : withStorage_(withStorage) {
  startAll(waitForWeb);
}

WebUnit::~WebUnit() {
  // Reverse of the start order: the hub goes last, since the others work through it.
  driver_.reset();
  html_.reset();
  storage_.reset();
  core_.reset();
}

void WebUnit::startAll(bool waitForWeb) {
  core_ = std::make_unique<CoreUnit>(std::vector<std::string>{}, CoreUnit::Start::installed);
  int status = -1;
  (void)commandOutput({"bash", QN_SOURCE_DIR "/scripts/prepare-web-root.sh", root().path(),
                       QN_BINARY_DIR "/share/html/htdocs"},
                      &status, {}, true);
  EXPECT_EQ(0, status);
  if (withStorage_) {
    EXPECT_TRUE(startStorage());
  }
  EXPECT_TRUE(startHtml()) << htmlOut();
  if (withStorage_ && waitForWeb) {
    EXPECT_TRUE(log().waitFor("HTML-1: Web server started on port", kStartDeadline)) << htmlOut();
  }
}

bool WebUnit::startStorage() {
  root().writeFile("/etc/network/.keep", "");
  storage_ = std::make_unique<Program>(programPath("storage"), kLogArgs, root().real(kStorageOut));
  return log().waitFor("Storage-1: Started up.", kStartDeadline);
}

bool WebUnit::startHtml() {
  html_ = std::make_unique<Program>(programPath("html"), kLogArgs, root().real(kHtmlOut),
                                    root().real(kWebDir));
  return log().waitFor("HTML-1: Started up.", kStartDeadline);
}

void WebUnit::restart(bool waitForWeb) {
  driver_.reset();
  // storage_ is null in a unit without storage. The hub restarts only after both have been killed
  // and waited for, up to five seconds each.
  for (Program* p : {html_.get(), storage_.get()}) {
    if (p != nullptr && p->signal(SIGKILL)) (void)p->wait(std::chrono::seconds(5));
  }
  html_.reset();
  storage_.reset();
  core_->restartCore();
  if (withStorage_) {
    EXPECT_TRUE(startStorage());
  }
  EXPECT_TRUE(startHtml()) << htmlOut();
  if (withStorage_ && waitForWeb) {
    EXPECT_TRUE(log().waitFor("HTML-1: Web server started on port", kStartDeadline)) << htmlOut();
  }
}

int WebUnit::webPort() const {
  const std::string out = htmlOut();
  const std::string key = "Web server started on port ";
  // The last such line wins when there are several; atoi then reads the digits right behind the
  // key.
  const size_t at = out.rfind(key);
  return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + key.size());
}

UnitDriver& WebUnit::driver() {
  if (!driver_) driver_ = std::make_unique<UnitDriver>();
  return *driver_;
}

std::vector<pid_t> WebUnit::pids() {
  std::vector<pid_t> all{core_->program().pid()};
  if (storage_) all.push_back(storage_->pid());
  if (html_) all.push_back(html_->pid());
  return all;
}

std::string WebUnit::htmlOut() const { return core_->root().readFile(kHtmlOut); }

}  // namespace qntest
