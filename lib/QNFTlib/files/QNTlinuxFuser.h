// Finds every process that uses a path (as its executable, its working directory or
// through an open file), for example before a partition is unmounted. Not a killer:
// it only lists.
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/files/QNTlxProcPIDinfo.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTlinuxFuser : public QNTlxProcPIDinfo {
 public:
  // Access bits of a record.
  static constexpr uint32_t kExecutable = 1;
  static constexpr uint32_t kWorkingDir = 2;
  static constexpr uint32_t kOpenFile = 4;

  struct R {
    QNTastr executable;
    uint32_t access = 0;
    int32_t pid = 0;
  };

  // Lists the users of target (a unit path) in results: 0 when the scan completed, else
  // the error number of the call that stopped it.
  int find(const char* target, bool includeSelf);

  int onProcess(int pid) override;
  int onFile(int pid, int fd) override;

  const QNTvector<R>& results() const { return results_; }

 private:
  void record(int pid, uint32_t bits);

  std::string target_;
  bool hasTarget_ = false;
  QNTvector<R> results_;
  QNTastr executable_;
};
