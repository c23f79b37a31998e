// The simulated board's shadow database: <root>/etc/shadow as a file, locked through
// <root>/etc/.pwd.lock. Lines that are no entry are walked too (with an empty name),
// so a rewrite keeps them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/UniqueFd.h"
#include "platform/shadow/ShadowDatabase.h"

namespace platform {

class SimShadowDatabase : public ShadowDatabase {
 public:
  static constexpr const char* kLockFile = "/etc/.pwd.lock";
  static constexpr int kLockTimeoutSeconds = 15;

  ~SimShadowDatabase() override;
  int lock() override;
  int unlock() override;
  bool hasUser(const char* user) override;
  void rewind() override;
  bool next(ShadowEntry& entry) override;
  void endWalk() override;
  std::string filePath(std::string_view unitPath) override;

 private:
  std::vector<std::string> readLines();

  UniqueFd lockFd_;
  std::vector<std::string> lines_;
  size_t position_ = 0;
};

}  // namespace platform
