/*
 * Starts the Python time server as a child program and polls until its ready file has content, the
 * child ends or ten seconds pass. Only the first of these sets the ready flag. The offset query
 * runs separately through ntpdig on the loopback address, so the server must be up before it.
 */
#include "support/NtpStandIn.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace qntest {

NtpStandIn::NtpStandIn(const UnitRoot& root, const std::vector<std::string>& options) {
  shellOutput("ip link set lo up 2>&1");
  const std::string readyFile = root.real("/tmp/ntp-standin.ready");
  std::vector<std::string> args{QN_SOURCE_DIR "/tests/support/ntp_standin.py", "--ready",
                                readyFile};
  args.insert(args.end(), options.begin(), options.end());
  program_ = std::make_unique<Program>("/usr/bin/python3", args, root.real("/tmp/ntp-standin.out"));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  struct stat st {};
  while (std::chrono::steady_clock::now() < limit && program_->running()) {
    // An existing but empty file does not count, so readiness waits until the script has written
    // to it.
    if (stat(readyFile.c_str(), &st) == 0 && st.st_size > 0) {
      ready_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // polling for the ready file
  }
}

bool NtpStandIn::ntpdigOffset(double& offset) {
  int status = -1;
  const std::string out = shellOutput("ntpdig -j -t 3 127.0.0.1 2>/dev/null", &status);
  const size_t at = out.find("\"offset\":");
  if (status != 0 || at == std::string::npos) return false;
  // The key with its quotes and colon is 9 characters, so parsing starts right at the number.
  offset = std::strtod(out.c_str() + at + 9, nullptr);
  return true;
}

}  // namespace qntest
