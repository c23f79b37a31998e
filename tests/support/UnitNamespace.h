// A child network and IPC namespace of the test's private network, for one unit: held by
// a process of the test (killed with the test) and entered by that process's id, so that
// nothing is mounted and nothing outlives the test. Its loopback interface is up. Not a
// unit: NetUnit starts the programs in it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace qntest {

class UnitNamespace {
 public:
  UnitNamespace();
  ~UnitNamespace();
  UnitNamespace(const UnitNamespace&) = delete;
  UnitNamespace& operator=(const UnitNamespace&) = delete;

  bool ready() const { return net_ >= 0 && ipc_ >= 0; }
  pid_t holder() const { return holder_; }
  // Runs a command inside the namespace: its exit status, -1 when it could not run.
  int run(const std::vector<std::string>& argv, const char* outputFile = nullptr);

  // While it lives, the calling thread is inside the namespace: sockets it opens and
  // programs it starts belong to the unit.
  class Scope {
   public:
    explicit Scope(const UnitNamespace& space);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    int net_ = -1;
    int ipc_ = -1;
  };

 private:
  pid_t holder_ = -1;
  int net_ = -1;
  int ipc_ = -1;
};

}  // namespace qntest
