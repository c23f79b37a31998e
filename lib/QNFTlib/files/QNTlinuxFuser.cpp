#include "QNFTlib/files/QNTlinuxFuser.h"

#include <cerrno>

#include "platform/board/Board.h"

int QNTlinuxFuser::find(const char* target, bool includeSelf) {
  results_.clear();
  hasTarget_ = target != nullptr;
  // The links in /proc name real paths, so the unit path is compared in its real form.
  target_ = hasTarget_ ? platform::unitPath(target) : std::string();
  return scanProcesses(includeSelf) == 0 ? 0 : lastError_;
}

int QNTlinuxFuser::onProcess(int pid) {
  const char* target = hasTarget_ ? target_.c_str() : nullptr;
  readExe(pid);
  executable_ = QNTastrc(link_);
  if (linkIsUnder(target)) record(pid, kExecutable);
  readCwd(pid);
  if (linkIsUnder(target)) record(pid, kWorkingDir);
  if (scanFiles(pid) == 0) return 0;
  // Another user's process cannot be looked into, and one that ended since the
  // directory was listed uses nothing any more; the scan goes on past both.
  return lastError_ == EACCES || lastError_ == ENOENT ? 0 : 1;
}

int QNTlinuxFuser::onFile(int pid, int) {
  if (linkIsUnder(hasTarget_ ? target_.c_str() : nullptr)) record(pid, kOpenFile);
  return 0;
}

void QNTlinuxFuser::record(int pid, uint32_t bits) {
  results_.detach();  // a caller's copy of the results must not change with them
  R* last = results_.at(-1);
  if (last != nullptr && last->pid == pid) {
    last->access |= bits;
    return;
  }
  R entry;
  entry.executable = executable_;
  entry.access = bits;
  entry.pid = pid;
  results_.add(entry);
}
