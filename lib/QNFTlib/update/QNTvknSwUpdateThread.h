// The update engine on its own thread, so that the web interface keeps serving pages
// while a partition image is programmed. The owner starts it once and polls percent():
// 0 to 99 while the image is written, then 100 after success or the negative code after
// a failure. Percentage and result are atomics shared with the polling thread; the owner
// calls nothing else while the thread runs. Not restartable while it runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/thread/QNTpthreadBase.h"
#include "QNFTlib/update/QNTvknSwUpdate.h"

class QNTvknSwUpdateThread : public QNTvknSwUpdate, public QNTpthreadBase {
 public:
  static constexpr int32_t kRunning = 1;

  QNTvknSwUpdateThread();
  // Waits for a running programming to end: the thread uses the whole object.
  ~QNTvknSwUpdateThread() override;

  // 0 started, -2 already running (nothing changed), else the thread library's error.
  int start(const char* target);
  // While running the smaller of the engine's percentage and 99; once finished (the
  // first such poll joins the thread) 100 after success, else the negative result.
  int32_t percent();

  const QNTastr& target() const { return target_; }
  int32_t result() const { return result_.load(); }

 protected:
  void body() override;

 private:
  QNTastr target_;
  std::atomic<int32_t> result_{kRunning};
};
