// Runs a piece of a test in a child process inside its own user and network
// namespace (as `unshare -r -n` does), with its loopback up, so that raw sockets and
// interface changes never reach the machine's own network. The child reports through
// its exit status: 0 for success, otherwise the line of the first failed check.
#pragma once

#include <functional>

namespace qntest {

// The child's exit status; -1 when it could not start or overran timeoutSeconds.
int runInPrivateNetwork(const std::function<int()>& body, int timeoutSeconds = 30);

}  // namespace qntest

// Inside a body: returns the line number (and says why on stderr) when cond is false.
#define QN_CHILD_CHECK(cond)                                                        \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      return __LINE__ % 250 + 1;                                                    \
    }                                                                               \
  } while (0)
