/*
 * Captures the kernel's boot messages and keeps a copy of them with the settings. copy() runs
 * dmesg only when there is no boot log yet, then reads that file back and writes the copy.
 */
#include "hardware/hw/BootLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hardware/hw/HWportSink.h"
#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"

namespace HWbootLog {

bool writeNoFollow(const char* unitFile, const std::string& bytes) {
  const std::string real = platform::unitPath(unitFile);
  platform::UniqueFd fd(
      ::open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) return false;
  // close() stands first so that it also runs after a failed write; release() keeps the UniqueFd
  // from closing the descriptor again.
  const bool written = platform::writeAll(fd.get(), bytes.data(), bytes.size());
  // The close reports a write the kernel could not complete.
  return ::close(fd.release()) == 0 && written;
}

bool readNoFollow(const char* unitFile, std::string& out) {
  platform::UniqueFd fd(
      ::open(platform::unitPath(unitFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return false;
  char buf[8192];
  ssize_t n;
  while ((n = ::read(fd.get(), buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  // A read error gives false, but out may already hold the bytes that came before it.
  return n == 0;
}

void copy(HWportSink& log) {
  struct stat st;
  // lstat() does not follow links, so even a dangling link counts as an existing log.
  if (::lstat(platform::unitPath(kBootLog).c_str(), &st) != 0) {
    platform::CommandOptions options;
    options.captureOutput = true;
    options.mergeStderr = false;
    const platform::CommandResult r = platform::runCommand({"dmesg", "-s", "64000"}, options);
    if (r.status != 0 || !writeNoFollow(kBootLog, r.output))
      log.logLine(3, "Cannot write the boot log /tmp/dmesgboot.txt");
  }
  std::string bytes;
  if (!readNoFollow(kBootLog, bytes) || !writeNoFollow(kBootLogCopy, bytes)) {
    log.logLine(3, "Cannot copy the boot log to /flash/conf/dmesgboot.txt");
  }
}

}  // namespace HWbootLog
