// A walker over the process table in /proc: every process, and every open descriptor
// of one process, is handed to a virtual operation; symbolic links (executable,
// working directory, open files) are read into one buffer. Not a process controller:
// it only reads.
#pragma once

class QNTlxProcPIDinfo {
 public:
  static constexpr int kLinkSize = 256;

  virtual ~QNTlxProcPIDinfo() = default;

  // Called for each process; a non-zero result stops the scan with that result.
  virtual int onProcess(int pid);
  // Called for each open descriptor, with link holding its target (empty when it
  // could not be read); a non-zero result stops the scan.
  virtual int onFile(int pid, int fd);

  // 0 at the end, the first non-zero result of onProcess, or 1 with lastError set.
  int scanProcesses(bool includeSelf);
  int scanFiles(int pid);

  // Reads a symbolic link into link: 0, or 1 with lastError set and link empty.
  int readLink(const char* path);
  int readCwd(int pid);
  int readExe(int pid);
  // Whether link is the prefix itself or lies below it (false for a null prefix).
  bool linkIsUnder(const char* prefix) const;

  const char* link() const { return link_; }
  int lastError() const { return lastError_; }

 protected:
  char link_[kLinkSize + 1] = {};
  int lastError_ = 0;
};
