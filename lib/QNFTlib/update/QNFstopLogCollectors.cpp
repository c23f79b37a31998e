/*
 * Goes through the process ids, reads each executable's link and kills the process when the path
 * has one of the listed endings.
 */
#include "QNFTlib/update/QNFstopLogCollectors.h"

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/process/QNTprocUtil.h"
#include "QNFTlib/strings/QNTastr.h"

namespace {

bool isLogCollector(const QNTastr& exe) {
  for (const char* suffix : kLogCollectorSuffixes) {
    // The ending's leading slash keeps "/opt/mycurrent/bin/logger" from matching.
    if (exe.endsWith(QNTastr(suffix))) return true;
  }
  return false;
}

}  // namespace

void QNFstopLogCollectors() {
  const QNTprocUtil processes;
  QNTvector<int> pids;
  processes.pidList(pids, false);
  for (int i = 0; i < pids.count(); ++i) {
    const int pid = *pids.at(i);
    QNTastr exe;
    if (processes.exeLink(pid, exe) && isLogCollector(exe)) (void)processes.kill9(pid);
  }
}
