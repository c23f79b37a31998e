// The log client of the core-family processes: a printer named after the process's log
// channel whose statements (QNmLock ... QNmEnd) become one log line each, with a time
// stamp, the channel and a level, written to standard output in the console modes and
// sent as a datagram to the log collector when one is set. Not a log store: the
// collector keeps the lines.
//
// Threads may share one logger: a statement holds the logger's lock from QNmLock to its
// end, so lines of two threads never mix. Whether the stamps show UTC or the unit's
// local time is a setting of the process (the hub stamps in UTC).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "QNFTlib/net/QNTudpSockdev.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/print/QNToutHandle.h"
#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/strings/QNTastr.h"

class MyApplication;

class IPClogger : public QNTprint {
 public:
  enum class StampClock { local, utc };
  static constexpr const char* kVersionFile = "/flash/dovuvez/version.txt";
  static constexpr const char* kProductName = "Orvane";
  static constexpr int kStampLength = 23;

  // The channel name is not copied.
  explicit IPClogger(const char* channel);
  ~IPClogger() override;

  void lock() override;
  // Emits the statement as a line; the send result (bytes sent, 0 when no collector is
  // set, negative on failure).
  void unlock() override;
  IPClogger& setLevel(int level) override;
  // One whole statement: the text as a line of the given level.
  void logLine(int level, const char* text);
  void logLine(int level, const std::string& text) { logLine(level, text.c_str()); }

  // Takes the log mode and the collector from the options, then prints the start
  // banner to out, or as this logger's first line when out is null.
  void start(const MyApplication& app, QNTprint* out);
  // The installed version, read once from the version file.
  QNTastr version();
  // The same, and the line last written, for the processes on the older string class.
  QNTstr versionStr() {
    const QNTastr v = version();
    return QNTstr(v.text(), v.length());
  }
  QNTstr lastLine() const { return QNTstr(line_.text(), line_.length()); }
  // The compiler's date of this build, as "Apr 20 2017".
  static const char* buildDate();
  // The clock of every logger's stamps in this process.
  static void setStampClock(StampClock clock);
  static StampClock stampClock();

  const char* channel() const { return channel_; }
  int logMode() const { return logMode_; }
  void setLogMode(int mode) { logMode_ = mode; }
  // Address 0 means no collector: nothing is sent.
  void setCollector(const QNTinetAddr& collector);
  int lastSendResult() const { return lastSend_; }

 private:
  void emitLine();
  void release();

  const char* channel_;
  QNToutStreamMem statement_;
  int32_t logMode_ = 0;
  QNTastrs line_;
  int32_t level_ = 1;
  QNToutHandle console_;
  QNTudpSockdev device_;
  bool hasCollector_ = false;
  QNTastr version_;
  int lastSend_ = 0;
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
};
