/*
 * Writes compressed dumps on threads of their own, so that the select loop keeps running
 * meanwhile. start() creates the file and hands the text to a thread in run(), which compresses
 * it, commits or discards the file, sets the job's state and writes to an eventfd. That wakes the
 * loop, where collect() joins the thread and passes the note of a failed job to the sink.
 */
#include "app/logger/store/DumpJobs.h"

#include <cstdio>
#include <sys/eventfd.h>
#include <unistd.h>
#include <zlib.h>

#include "QNFTlib/files/QNTfileReplacer.h"
#include "QNFTlib/select/QNTselectSet.h"

namespace {
// What zlib takes per call.
constexpr size_t kChunk = size_t{1} << 20;
}  // namespace

// While state is 0 the other fields belong to the thread; the loop may read only state until then.
struct DumpJobs::Job {
  std::unique_ptr<QNTfileReplacer> file;
  FILE* stream = nullptr;
  std::string text;
  QNTstr note;
  int32_t channel = 0;
  int32_t level = 0;
  // 0 while it runs, then 1 done or 2 failed.
  std::atomic<int> state{0};
  std::thread thread;
};

DumpJobs::DumpJobs(NoteSink sink)
    : sink_(std::move(sink)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Joins the threads while wake_ is still open for their last write. Failed jobs still reach the
// sink here, so whatever it uses must be alive.
DumpJobs::~DumpJobs() { waitAll(); }

int DumpJobs::start(const std::string& target, std::string text, const QNTstr& failureNote,
                    int32_t channel, int32_t level) {
  auto job = std::make_unique<Job>();
  job->file = std::make_unique<QNTfileReplacer>();
  job->stream = job->file->create(target);
  if (job->stream == nullptr) return kCannotCreate;
  job->text = std::move(text);
  job->note = failureNote;
  job->channel = channel;
  job->level = level;
  // The thread keeps this reference; moving the unique_ptr into jobs_ afterwards does not move the
  // Job itself.
  Job& running = *job;
  try {
    running.thread = std::thread(run, std::ref(running), wake_.get());
  } catch (const std::system_error&) {
    std::fclose(running.stream);
    return kCannotStart;
  }
  jobs_.push_back(std::move(job));
  return kStarted;
}

void DumpJobs::run(Job& job, int wakeFd) {
  bool ok = false;
  // gzclose() closes the descriptor it was given, so zlib gets a duplicate and the stream can
  // still be closed by fclose().
  const int fd = ::dup(fileno(job.stream));
  gzFile gz = fd >= 0 ? gzdopen(fd, "wb6") : nullptr;
  if (gz == nullptr && fd >= 0) ::close(fd);
  if (gz != nullptr) {
    ok = true;
    for (size_t at = 0; ok && at < job.text.size(); at += kChunk) {
      // A text of 2.5 MiB goes out as 1, 1 and 0.5 MiB.
      const size_t n = std::min(kChunk, job.text.size() - at);
      ok = gzwrite(gz, job.text.data() + at, static_cast<unsigned>(n)) == static_cast<int>(n);
    }
    // The call stands before ok, as the short circuit would otherwise skip closing after a failed
    // write.
    ok = gzclose(gz) == Z_OK && ok;
  }
  ok = std::fclose(job.stream) == 0 && ok;
  job.stream = nullptr;
  ok = ok ? job.file->commit() : (job.file->discard(), false);
  // Frees the text now rather than when the loop collects the job.
  job.text.clear();
  job.text.shrink_to_fit();
  // Release pairs with the acquire in collect(), so a loop that sees the result also sees the
  // thread's earlier writes.
  job.state.store(ok ? 1 : 2, std::memory_order_release);
  const uint64_t one = 1;
  // The loop also collects ended jobs at the next start; a lost wake-up only delays it.
  (void)!::write(wakeFd, &one, sizeof one);
}

void DumpJobs::collect(bool all) {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    Job& job = **it;
    if (!all && job.state.load(std::memory_order_acquire) == 0) {
      ++it;
      continue;
    }
    // Blocks for a running job only when all is set; otherwise the thread has nothing left but its
    // wake-up write.
    job.thread.join();
    if (job.state.load(std::memory_order_acquire) == 2 && !job.note.isEmpty())
      sink_(job.note, job.channel, job.level);
    it = jobs_.erase(it);
  }
}

void DumpJobs::waitAll() { collect(true); }

void DumpJobs::addToSelect(QNTselectSet& set, int64_t /*nowUs*/) {
  if (!jobs_.empty()) set.add(wake_.get(), this, QNTselectSet::kRead);
}

void DumpJobs::onSelect(int /*event*/, uint32_t /*userWord*/, int64_t /*nowUs*/) { collectEnded(); }

void DumpJobs::collectEnded() {
  // The count is cleared before collecting: a job that ends in between raises it again and is
  // found in the next round. One read covers several ended jobs.
  uint64_t count = 0;
  (void)!::read(wake_.get(), &count, sizeof count);  // non-blocking: empty is fine
  collect(false);
}
