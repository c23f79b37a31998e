// The unit's shadow database: the system library's shadow functions and lock.
#pragma once

#include "platform/shadow/ShadowDatabase.h"

namespace platform {

class UnitShadowDatabase : public ShadowDatabase {
 public:
  int lock() override;
  int unlock() override;
  bool hasUser(const char* user) override;
  void rewind() override;
  bool next(ShadowEntry& entry) override;
  void endWalk() override;
  std::string filePath(std::string_view unitPath) override;
};

}  // namespace platform
