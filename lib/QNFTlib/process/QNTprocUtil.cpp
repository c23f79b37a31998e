/*
 * Answers questions about a process by building its path under /proc and then reading or testing
 * that path. Listing runs a scanner whose callback gathers the ids, while the executable link and
 * the kill go through the platform layer. A process can end between two calls, so an id from the
 * list may already be gone when it is used.
 */
#include "QNFTlib/process/QNTprocUtil.h"

#include <cerrno>
#include <cstdio>
#include <signal.h>
#include <string>
#include <sys/stat.h>

#include "QNFTlib/files/QNTfilein.h"
#include "QNFTlib/files/QNTlxProcPIDinfo.h"
#include "QNFTlib/sorting/QNTintSort.h"
#include "platform/process/ProcessControl.h"

namespace {

class PidCollector : public QNTlxProcPIDinfo {
 public:
  explicit PidCollector(QNTvector<int>& pids) : pids_(pids) {}
  int onProcess(int pid) override {
    pids_.add(pid);
    return 0;
  }

 private:
  QNTvector<int>& pids_;
};

// The whole file, NUL bytes included.
bool readWhole(const QNTastr& path, QNTastr& text) {
  QNTfilein in;
  if (in.open(path.text()) != 0) return false;
  // Files under /proc report a size of 0, so the content is gathered piece by piece until a read
  // brings nothing more.
  std::string bytes;
  char piece[4096];
  int got;
  while ((got = in.read(piece, sizeof piece)) > 0) bytes.append(piece, static_cast<size_t>(got));
  text.assign(bytes.data(), static_cast<int>(bytes.size()));
  return true;
}

}  // namespace

QNTastr QNTprocUtil::procPath(int pid, const char* name) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d", pid);
  QNTastr result(path);
  if (name != nullptr) {
    result += "/";
    result += name;
  }
  return result;
}

void QNTprocUtil::pidList(QNTvector<int>& pids, bool sorted) const {
  pids.clear();
  PidCollector collector(pids);
  collector.scanProcesses(true);
  if (sorted) QNFsortInts(pids, true);
}

bool QNTprocUtil::exeLink(int pid, QNTastr& target) const {
  std::string link;
  if (!platform::processExe(pid, link)) return false;
  target.assign(link.data(), static_cast<int>(link.size()));
  return true;
}

bool QNTprocUtil::statLine(int pid, QNTastr& text) const {
  return readWhole(procPath(pid, "stat"), text);
}

bool QNTprocUtil::cmdLine(int pid, QNTastr& text) const {
  return readWhole(procPath(pid, "cmdline"), text);
}

bool QNTprocUtil::exists(int pid) const {
  struct stat st;
  // A process that has ended but was not yet waited for still has its directory and counts as
  // existing.
  return lstat(procPath(pid, nullptr).text(), &st) == 0;
}

int QNTprocUtil::kill9(int pid) const {
  // To kill(), 0 means the caller's own group and -1 every process it may signal.
  if (pid < 1) {
    errno = ESRCH;
    return -1;
  }
  return platform::processControl().sendSignal(pid, SIGKILL);
}
