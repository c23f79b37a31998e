// A whole web unit for integration tests: a fresh unit root with the simulated flash
// (scripts/prepare-web-root.sh, as the run command does), the hub running from
// /flash/dovuvez/current, then storage, then html from its web directory, each waited
// for. The hub's log collector receives html's lines too ("HTML-1: ..."). A type
// attaches only once in a hub's life, so restart() starts all three again on the same
// root. Run it inside the test's private network (QN_IN_PRIVATE_NETWORK()).
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/CoreUnit.h"
#include "support/UnitDriver.h"

namespace qntest {

class WebUnit {
 public:
  static constexpr const char* kWebDir = "/flash/dovuvez/current/html";
  static constexpr const char* kHtmlOut = "/var/log/html.out";
  static constexpr const char* kStorageOut = "/var/log/storage.out";

  // withStorage false: no storage, so no variables reach html. waitForWeb: wait for
  // "Web server started on port" as well.
  explicit WebUnit(bool withStorage = true, bool waitForWeb = true);
  ~WebUnit();

  // Kills the three programs (SIGKILL) and starts them again on the same root.
  void restart(bool waitForWeb = true);
  // Starts html alone (again) and waits for "Started up.".
  bool startHtml();
  bool startStorage();
  // The port of the last "Web server started on port N" line, 0 when none.
  int webPort() const;
  std::unique_ptr<QNTudpClient> attach(int type) { return core_->attach(type); }
  // A driver on the hub (type shell).
  UnitDriver& driver();
  CoreUnit& core() { return *core_; }
  UnitRoot& root() { return core_->root(); }
  LogCollector& log() { return core_->log(); }
  Program* html() { return html_.get(); }
  Program* storage() { return storage_.get(); }
  std::vector<pid_t> pids();
  std::string htmlOut() const;

 private:
  void startAll(bool waitForWeb);
  bool withStorage_;
  std::unique_ptr<CoreUnit> core_;
  std::unique_ptr<Program> storage_;
  std::unique_ptr<Program> html_;
  std::unique_ptr<UnitDriver> driver_;
  std::string rootPath_;
};

}  // namespace qntest
