// The updater's run: the twelve steps from the status server's start to the version
// file, the restart and the end of the run, each step shown in the step list (front
// panel, standard output, status server). What waits and what acts on the machine
// can be replaced, so that tests run the sequence in no real time and watch the restart.
#pragma once

#include <cstdint>
#include <functional>

#include "renewer/update/FProg2.h"

class QNTprint;
namespace platform {
class CommandRunner;
class SystemControl;
}  // namespace platform

struct RenewerHooks {
  // Every wait of the sequence (the listen retries, step 9's passes, the end's 4 s);
  // none: real sleeps.
  std::function<void(int64_t microseconds)> wait;
  // The engine's pacing of simulated programming; none: the engine's own.
  FProg2::Pause enginePause;
  // The platform's runner and system control when null.
  platform::CommandRunner* commands = nullptr;
  platform::SystemControl* system = nullptr;
  // Standard output when null.
  QNTprint* console = nullptr;
  // Called with each step's name before the step begins (a test's faults).
  std::function<void(const char* stepName)> beforeStep;
  // Gets the run's display transfers, when not null.
  int* displayUpdates = nullptr;
};

namespace renewer {
inline constexpr const char* kProduct = "Orvane";
inline constexpr uint16_t kWebPort = 80;
inline constexpr int kWebBacklog = 128;
// Port 80 may still be held by the web process that is ending: listen again this often
// for this many times before the step fails.
inline constexpr int64_t kListenRetryUs = 200'000;
inline constexpr int kListenRetries = 50;
inline constexpr int64_t kPartitionPassUs = 100'000;
inline constexpr int kPartitionPasses = 50;  // each waits, then checks: 51 checks at most
inline constexpr int64_t kEndWaitUs = 4'000'000;
inline constexpr int32_t kSimulatedMs = 10000;
inline constexpr int32_t kRunRefresh = 2;
inline constexpr int32_t kRebootRefresh = 60000000;

// Mode bits.
inline constexpr uint32_t kReboot = 1;
inline constexpr uint32_t kRestore = 2;
inline constexpr uint32_t kProgram = 4;
inline constexpr uint32_t kRemoveArchive = 8;
inline constexpr uint32_t kAllModes = 15;
}  // namespace renewer

// 0, or the failing step's code (-1 for the sequence's own text errors).
int runUpdateSequence(const char* archivePath, const char* unitName, uint32_t mode,
                      const RenewerHooks& hooks = {});
