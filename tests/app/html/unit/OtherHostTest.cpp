// The web unit as another host on its network meets it (other_host.py, run in a second
// network namespace joined to the unit's by a veth pair): connections that never finish
// their request do not keep the unit's own requests out, and guessed passwords are
// braked.
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "WebAppUnit.h"
#include "support/NetUnit.h"
#include "support/UnitNamespace.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kScript = QN_SOURCE_DIR "/tests/support/other_host.py";
constexpr const char* kUnitAddress = "10.99.0.1";

// The web application with a second host, 10.99.0.2, beside the unit's 10.99.0.1.
class OtherHost : public WebApp {
 protected:
  void join() {
    start();
    ASSERT_TRUE(other_.ready());
    ASSERT_TRUE(joinHere(1, other_, 2));
  }
  // Starts the scenario on the other host; its pid.
  pid_t begin(const std::vector<std::string>& args) {
    result_ = unit_->root().real("/tmp/other_host.txt");
    std::vector<std::string> argv{"python3", kScript, args[0], kUnitAddress, "80", result_};
    argv.insert(argv.end(), args.begin() + 1, args.end());
    UnitNamespace::Scope inside(other_);
    return spawn(argv, unit_->root().real("/tmp/other_host.out").c_str(), true);
  }
  // The scenario's result lines as a table, once it ended well.
  std::map<std::string, std::string> result(pid_t pid, int status) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << unit_->root().readFile("/tmp/other_host.out");
    std::map<std::string, std::string> table;
    std::ifstream in(result_);
    for (std::string line; std::getline(in, line);) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos) table[line.substr(0, equals)] = line.substr(equals + 1);
    }
    (void)pid;
    return table;
  }
  bool ended(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

  UnitNamespace other_;
  std::string result_;
};

// 70 heads that come a line every 2 s, 300 silent connections and 64 requests that are
// never answered, all from one other host: the unit's own status requests are answered
// meanwhile, and the heads and silent ones are closed within the head's deadline.
TEST_F(OtherHost, ConnectionsThatNeverFinishDoNotLockTheUnitOut) {
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(180s));
    return;
  }
  join();
  const pid_t pid = begin({"hold"});
  ASSERT_GT(pid, 0);
  int status = -1, answered = 0;
  std::string failures;
  ASSERT_TRUE(waitUntil(
      "the other host's end",
      [&] {
        (void)unit_->log().drain();
        const Reply reply = curl("/status");
        if (reply.code == "200") {
          ++answered;
        } else {
          failures += reply.code + " ";
        }
        return ended(pid, status);
      },
      60s, 100ms));
  EXPECT_EQ("", failures);
  EXPECT_GE(answered, 10);
  std::map<std::string, std::string> table = result(pid, status);
  for (const char* kind : {"slow", "silent"}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ("0", table[std::string(kind) + ".open"]);
    EXPECT_LE(std::stod(table[std::string(kind) + ".latest_close"]), 12.0);
  }
  // The requests that wait for an answer keep their connection, up to the host's share.
  EXPECT_LE(std::stoi(table["parked.open"]), 16);
  EXPECT_GE(std::stoi(table["parked.open"]), 1);
  EXPECT_TRUE(unit_->html()->running());
}

// 300 wrong passwords from the other host: the address is locked after five, the right
// password is refused from there while the lock lasts, one log line tells the lock; the
// unit itself is never locked out, whatever it sent wrong before.
TEST_F(OtherHost, GuessedPasswordsLockTheGuessingHostOnly) {
  QN_IN_PRIVATE_NETWORK();
  join();
  const pid_t pid = begin({"guess", "s3cret"});
  ASSERT_GT(pid, 0);
  int status = -1;
  ASSERT_TRUE(waitUntil(
      "the guesses", [&] { return ended(pid, status); }, 60s, 50ms));
  std::map<std::string, std::string> table = result(pid, status);
  EXPECT_EQ("300", table["wrong.401"]);
  EXPECT_EQ("401", table["right"]);
  const std::string lock =
      "HTML-3: Web login from ::ffff:10.99.0.2: 5 wrong passwords, address locked for 60 s";
  ASSERT_TRUE(unit_->log().waitFor(lock)) << unit_->htmlOut();
  int locks = 0;
  for (const std::string& line : unit_->log().drain())
    locks += line.find(lock) != std::string::npos;
  EXPECT_EQ(1, locks);
  for (int i = 0; i < 10; ++i) EXPECT_EQ("401", curl("/streaming", {"-u", "admin:wrong"}).code);
  EXPECT_EQ("200", curl("/streaming", kAuth).code);
  EXPECT_FALSE(unit_->log().contains("Web login from ::ffff:127.0.0.1"));
}

// Chromium, logged in to the unit, opens a page of the other host that loads a picture
// from a settings URL of the unit and submits a settings form to it: both are refused
// and the unit's name stays.
TEST_F(OtherHost, APageOfAnotherSiteChangesNothingInALoggedInBrowser) {
  if (playwrightDir().empty() || access("/usr/bin/chromium", X_OK) != 0)
    GTEST_SKIP() << "no playwright-core (scripts/setup.sh) or chromium";
  QN_IN_PRIVATE_NETWORK();
  join();
  unit_->root().writeFile(
      "/tmp/site/attack.html",
      "<html><body><img src=\"http://10.99.0.1/streaming?DEVNAME=Evil_img\">\n"
      "<form id=\"f\" method=\"GET\" action=\"http://10.99.0.1/streaming\">"
      "<input name=\"DEVNAME\" value=\"Evil_form\"></form>\n"
      "<script>window.onload = () => document.getElementById('f').submit();</script>"
      "</body></html>\n");
  pid_t site = -1;
  {
    UnitNamespace::Scope inside(other_);
    site = spawn({"python3", "-m", "http.server", "8000", "--bind", "10.99.0.2", "--directory",
                  unit_->root().real("/tmp/site")},
                 unit_->root().real("/tmp/site.out").c_str(), true);
  }
  ASSERT_GT(site, 0);
  ASSERT_TRUE(waitUntil("the other site", [&] {
    UnitNamespace::Scope inside(other_);
    return commandOutput({"curl", "-s", "--max-time", "2", "http://10.99.0.2:8000/attack.html"})
               .find("Evil_form") != std::string::npos;
  }));
  const std::string resultFile = unit_->root().real("/tmp/other_site.json");
  const pid_t node =
      spawn({"node", QN_SOURCE_DIR "/tests/app/html/unit/other_site.js", playwrightDir(),
             "http://10.99.0.1", "s3cret", "http://10.99.0.2:8000", resultFile},
            unit_->root().real("/tmp/other_site.out").c_str(), true);
  ASSERT_GT(node, 0);
  const int status = waitChild(node, std::chrono::seconds(90));
  (void)kill(site, SIGTERM);
  (void)waitChild(site, std::chrono::seconds(5));
  EXPECT_EQ(0, status) << unit_->root().readFile("/tmp/other_site.out");
  EXPECT_EQ(R"({"login":200,"picture":403,"form":403,"own":200})",
            unit_->root().readFile("/tmp/other_site.json"))
      << unit_->root().readFile("/tmp/other_site.out");
  const std::string page = curl("/status").body;
  EXPECT_NE(std::string::npos, page.find("Studio_A  :  Status"));
  EXPECT_EQ(std::string::npos, page.find("Evil"));
}

}  // namespace
}  // namespace qntest
