/*
 * Wraps the core unit's process helpers for the telephony tests and adds two text conversions, one
 * for log files and one for raw bytes.
 */
#include "TelephonyUnit.h"

#include <sstream>

#include "support/CoreUnit.h"

namespace qntest {

void loopbackUp() { bringLoopbackUp(); }

pid_t spawnWithNullInput(const std::vector<std::string>& argv, const std::string& outputFile) {
  return spawn(argv, outputFile.c_str(), true);
}

int waitExit(pid_t pid, std::chrono::milliseconds deadline) { return waitChild(pid, deadline); }

std::vector<std::string> linesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(readAll(path));
  std::string line;
  while (std::getline(in, line)) {
    // Only the first ": " ends the prefix: "ch: a: b" becomes "a: b", and a line without one stays
    // whole.
    const size_t colon = line.find(": ");
    lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
  }
  return lines;
}

std::string hexText(const void* data, size_t length) {
  static const char digits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace qntest
