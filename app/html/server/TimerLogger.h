// The log archive of "/logzip": asks the log collector, storage and telephony for their
// dumps, builds the unit's diagnostic zip in a detached worker thread and, from a timer of
// the select loop that looks every two seconds, sends the archive (or the error page) to
// the browser that waits for it. One archive at a time: the timer is active while one is
// built. Not the archive format: QNTzipWriter writes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/thread/QNTthread.h"

class PageHost;
class QNTzipWriter;

class TimerLogger : public QNTselTim {
 public:
  static constexpr int64_t kCheckPeriodUs = 2'000'000;
  static constexpr int kDumpTests = 16;
  static constexpr int64_t kDumpPollUs = 500'000;
  static constexpr int kPacketLogVersion = 1;
  static constexpr const char* kCollectorDumpBase = "/tmp/logger2.txt";
  static constexpr const char* kCollectorDump = "/tmp/logger2.txt.gz";
  static constexpr const char* kSysvarDump = "/tmp/sysvarLog.txt";
  static constexpr const char* kTelephonyLog = "/tmp/telephony.log.gz";
  static constexpr const char* kPacketLogMember = "packetLog.bin";
  static constexpr const char* kDumpCommand = "Special-dump-to-compressed-file-remote-command: ";
  // The sources packed before the boot log moves (members 1 to 18), then after it (19 to
  // 21); the dumps and the packet log follow.
  static const char* const kFirstSources[];
  static const char* const kLaterSources[];

  // Sleeps the microseconds given; the worker's waits for the dumps use it.
  using Sleep = std::function<void(int64_t)>;

  // The worker: builds the archive, then writes the result word once.
  class Thread : public QNTthread {
   public:
    Thread(std::shared_ptr<std::atomic<int32_t>> result, const QNTastr& archiveName, Sleep sleep);
    // The archive's work without a thread: 1, or a negative code when the archive could
    // not be created or finished.
    int32_t build();

   protected:
    void body(const std::atomic<bool>* stopRequest) override;

   private:
    bool waitFor(const char* path);
    void addPacketLog(QNTzipWriter& zip);
    std::shared_ptr<std::atomic<int32_t>> result_;
    QNTastr archiveName_;
    Sleep sleep_;
  };

  TimerLogger();
  ~TimerLogger() override;

  // Begins one archive for the browser at requester; the answer comes from onTimer.
  void start(PageHost& host, const QNTsockAddr& requester);
  int64_t onTimer(int64_t now) override;
  void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }

  // "/tmp/logdata-" with the sanitised unit name and ".zip".
  static QNTastr archiveNameFor(const char* unitName);
  const QNTastr& archiveName() const { return archiveName_; }
  int32_t result() const { return result_->load(); }

 private:
  PageHost* host_ = nullptr;
  QNTsockAddr requester_;
  QNTastr archiveName_;
  // Shared with the worker, which may outlive the web server.
  std::shared_ptr<std::atomic<int32_t>> result_;
  Sleep sleep_;
};
