// The background compressions of the log store: each job gets its own copy of the text
// and its own new file beside "<path>.gz" (created in the caller's thread, so that a
// folder that cannot be written fails at once), deflates the text into it in a thread
// of its own and renames it over "<path>.gz" only when it is complete. A job that fails
// removes its file and leaves the old target as it was; its failure note reaches the
// store when the loop collects the ended jobs (the descriptor becomes readable).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/select/QNTselectHolder.h"
#include "platform/base/UniqueFd.h"

class QNTfileReplacer;

class DumpJobs : public QNTselectHolder {
 public:
  static constexpr int kStarted = 0;
  static constexpr int kCannotCreate = -1;
  static constexpr int kCannotStart = -3;

  // A failed job's note, channel and level, handed to the store.
  using NoteSink = std::function<void(const QNTstr&, int32_t, int32_t)>;

  explicit DumpJobs(NoteSink sink);
  // Waits for the jobs that still run.
  ~DumpJobs() override;

  // Compresses text into the unit path target (the ".gz" name itself).
  int start(const std::string& target, std::string text, const QNTstr& failureNote, int32_t channel,
            int32_t level);
  // Waits until every job has ended and collects them.
  void waitAll();
  // Collects the jobs that have ended, without waiting.
  void collectEnded();
  int running() const { return static_cast<int>(jobs_.size()); }

  void addToSelect(QNTselectSet& set, int64_t nowUs) override;
  void onSelect(int event, uint32_t userWord, int64_t nowUs) override;

 private:
  struct Job;
  static void run(Job& job, int wakeFd);
  void collect(bool all);

  NoteSink sink_;
  platform::UniqueFd wake_;
  std::list<std::unique_ptr<Job>> jobs_;
};
