// Test threads whose body the test supplies, and polling with a deadline.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "QNFTlib/thread/QNTpthreadBase.h"
#include "QNFTlib/thread/QNTthread.h"

namespace qntest {

class FnThread : public QNTpthreadBase {
 public:
  explicit FnThread(std::function<void(FnThread&)> fn, const char* name = nullptr)
      : QNTpthreadBase(name), fn_(std::move(fn)) {}
  ~FnThread() override = default;

 protected:
  void body() override { fn_(*this); }

 private:
  std::function<void(FnThread&)> fn_;
};

// True once cond() holds, false after the deadline.
inline bool pollUntil(const std::function<bool()>& cond,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace qntest
