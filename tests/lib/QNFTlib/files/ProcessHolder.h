// A sleeping child process for the tests of the process readers: its working
// directory is a given one and it holds one file open. Killed when the holder goes.
#pragma once

#include <string>

namespace qntest {

class ProcessHolder {
 public:
  ProcessHolder(const std::string& cwd, const std::string& openFile);
  ~ProcessHolder();
  ProcessHolder(const ProcessHolder&) = delete;
  ProcessHolder& operator=(const ProcessHolder&) = delete;

  int pid() const { return pid_; }
  // Whether the child runs "sleep" (its exec is done) within the deadline.
  bool ready() const { return ready_; }

 private:
  int pid_ = -1;
  bool ready_ = false;
};

}  // namespace qntest
