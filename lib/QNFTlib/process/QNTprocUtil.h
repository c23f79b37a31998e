// The few operations on other processes that the system needs, over /proc: listing
// the process ids, reading a process's executable link, status line and command
// line, testing that a process exists, and killing it (through the platform's process
// control, which on the simulated board reaches only this unit's processes).
// Stateless. Not a process scanner with hooks (QNTlxProcPIDinfo).
#pragma once

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTprocUtil {
 public:
  // Empties pids (copies sharing the table keep theirs) and adds the id of every
  // process, in ascending order when sorted is set; empty when /proc cannot be read.
  void pidList(QNTvector<int>& pids, bool sorted) const;
  // The executable's path; false, target unchanged, when the link cannot be read
  // whole (the process is gone, or the path exceeds the system's limit).
  bool exeLink(int pid, QNTastr& target) const;
  // The whole /proc/<pid>/stat; false when it cannot be opened.
  bool statLine(int pid, QNTastr& text) const;
  // The whole /proc/<pid>/cmdline, the arguments separated by NUL bytes as the
  // system gives them; false when it cannot be opened.
  bool cmdLine(int pid, QNTastr& text) const;
  bool exists(int pid) const;
  // Sends SIGKILL: 0, or -1 with errno set. Ids below 1 name process groups, not a
  // process, and are refused (ESRCH).
  int kill9(int pid) const;

  // "/proc/<pid>" and, when name is given, "/" and name.
  static QNTastr procPath(int pid, const char* name);
};
