// A unit laid out as the flash holds it, with an update archive in its /tmp and its
// configuration files, and the sequence's hooks set so that a run takes no real time:
// the waits and the engine's pacing are only counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QNFTlib/print/QNTastrs.h"
#include "renewer/update/UpdateSequence.h"
#include "support/UnitRoot.h"

namespace renewertest {

inline constexpr const char* kArchive = "/tmp/update.tgz";
// The configuration folder's files before the update: name and content.
extern const std::vector<std::pair<std::string, std::string>> kConfigFiles;

class UpdateUnit {
 public:
  UpdateUnit();
  // The sequence with the archive, the unit name and the mode.
  int run(uint32_t mode, const char* archive = kArchive);
  // The console's lines so far.
  std::vector<std::string> lines() const;
  // The action log's lines that restart the machine.
  int restarts() const;
  bool archiveThere(const char* archive = kArchive) const;

  qntest::UnitRoot root;
  QNTastrs console;
  RenewerHooks hooks;
  int64_t waited = 0;
  int waits = 0;
  int64_t paused = 0;
  int displayUpdates = 0;
  bool ready = false;
};

}  // namespace renewertest
