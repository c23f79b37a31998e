#include "platform/process/ProcessControl.h"

#include <cstdio>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

#include "platform/board/Board.h"
#include "platform/process/sim/SimProcessControl.h"
#include "platform/process/unit/UnitProcessControl.h"

#ifndef QN_PROGRAM_DIR
#define QN_PROGRAM_DIR "/flash/dovuvez/bin"
#endif

namespace platform {

ProcessControl& processControl() {
  static UnitProcessControl unitControl;
  static SimProcessControl simControl;
  if (board() == Board::unit) return unitControl;
  return simControl;
}

bool processExe(int pid, std::string& target) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/exe", pid);
  // A link is never longer than the system's path limit; a reading that fills the
  // whole buffer may have been cut and is not taken.
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink(path, buffer.data(), buffer.size());
  if (n < 0 || static_cast<size_t>(n) >= buffer.size()) return false;
  target.assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

std::string programDir() {
  char resolved[PATH_MAX];
  if (realpath(QN_PROGRAM_DIR, resolved) != nullptr) return resolved;
  return QN_PROGRAM_DIR;
}

}  // namespace platform
