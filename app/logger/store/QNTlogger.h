// The log store of the collector: every accepted line in arrival order with its channel,
// level and arrival time; the console echo with per-channel flags and a minimum level;
// reprints; dumps into files (plain, or compressed in the background); the send
// iteration of the TCP server link; and the two dump commands that the unit's own
// processes send inside their log lines. It knows nothing of the line format: a
// subclass parses lines, names the channels and says which channels may command it.
//
// The text kept is bounded (textLimit bytes): the oldest lines go first, and the send
// position moves on with them. One thread: the background compression only gets a copy
// of the text and hands its result back through dumpJobs().
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/qnstring/QNTstr.h"

class QNTout;
class DumpJobs;

class QNTlogger {
 public:
  struct LogEntry {
    int32_t channel;
    int32_t level;
    uint64_t time;  // arrival, microseconds of the monotonic clock
    QNTstr text;    // the line as it arrived
  };

  // Results of the dumps.
  static constexpr int kDumpCannotCreate = -1;
  static constexpr int kDumpWriteFailed = -2;
  static constexpr int kDumpCannotStart = -3;
  static constexpr size_t kDefaultTextLimit = size_t{4} << 20;
  // The request for a compressed dump, and the plain dump's marker (followed by one
  // separator, the path and an optional window in milliseconds).
  static constexpr const char* kCompressedCommand =
      "Special-dump-to-compressed-file-remote-command: ";
  static constexpr const char* kDumpMarker = "LogDumpNow";

  enum class Origin { udp, tcp };
  using Clock = int64_t (*)();

  // output: the console device, or null to discard everything printed. clock: the
  // arrival clock (QNFtickUs when null).
  QNTlogger(int channels, QNTout* output, size_t textLimit = kDefaultTextLimit,
            Clock clock = nullptr);
  virtual ~QNTlogger();
  QNTlogger(const QNTlogger&) = delete;
  QNTlogger& operator=(const QNTlogger&) = delete;

  // The channel of the line (negative: not acceptable), its level into *level and, when
  // textAt is not null, the index where the line's own text begins.
  virtual int parseLine(const QNTstr& line, int* level, int* textAt) = 0;
  virtual QNTstr channelName(int channel) = 0;
  // Whether lines of the channel may ask for dumps.
  virtual bool mayCommand(int /*channel*/) { return false; }

  // Parses, echoes, obeys a dump command and stores the line.
  void addLine(const QNTstr& line, Origin origin = Origin::udp);

  void enableChannel(int channel);
  void disableChannel(int channel);
  void toggleChannel(int channel);
  void setAllChannels(bool on);
  void setLevel(int level);
  int level() const { return threshold_; }
  bool channelEnabled(int channel) const;
  QNTstr enabledChannelNames();
  // The last n passing lines (all when n <= 0), of the enabled channels or of all.
  void reprint(int n, bool allChannels);

  // The lines of the last ms milliseconds (all for 0) into the unit path, through a new
  // file beside it: 0, kDumpCannotCreate or kDumpWriteFailed (the old file stays).
  int dumpToFile(const std::string& path, int64_t ms);
  // Plain: dumpToFile. Compressed: "<path>.gz" written in the background, whole or not
  // at all: 0 started, kDumpCannotCreate, kDumpCannotStart. failureNote, when not empty,
  // is stored should the background job fail.
  int dumpCompressed(const std::string& path, bool compress, int64_t ms,
                     const QNTstr& failureNote = QNTstr(), int32_t channel = 0, int32_t level = 0);

  void startSend();
  // The next line for the TCP client, or the null string when it is caught up.
  QNTstr nextSend();
  bool caughtUp() const { return caughtUp_; }

  void reset(int channels);
  void clear();

  int entryCount() const { return static_cast<int>(entries_.size()); }
  const LogEntry& entry(int i) const { return entries_[static_cast<size_t>(i)]; }
  size_t textBytes() const { return textBytes_; }
  int channelCount() const { return channels_; }
  QNTprint& printer() { return printer_; }
  // The background compressions: a select holder whose descriptor is readable when one
  // has ended; whoever runs the loop adds it.
  DumpJobs& dumpJobs() { return *jobs_; }
  // Stores a line made by the collector itself (a failure note), not echoed.
  void storeNote(const QNTstr& text, int32_t channel, int32_t level);

 private:
  // What a line asks for; none when it is an ordinary line.
  struct Command;
  bool obeyCommand(const LogEntry& entry, int textAt, Origin origin);
  void store(LogEntry entry);
  // Prints a stored or arriving line, its control characters escaped.
  void show(const QNTstr& line);
  void dropOldest();
  // The first entry of the window of ms milliseconds.
  size_t windowStart(int64_t ms) const;
  void printChannelState(int channel, bool on);

  std::deque<LogEntry> entries_;
  std::unique_ptr<uint8_t[]> flags_;
  int channels_;
  int threshold_ = 0;
  QNTprint printer_;
  // The send position as a sequence number (entry i has firstSeq_ + i); -1 none.
  int64_t sendSeq_ = -1;
  int64_t firstSeq_ = 0;
  bool caughtUp_ = false;
  size_t textBytes_ = 0;
  size_t textLimit_;
  Clock clock_;
  std::unique_ptr<DumpJobs> jobs_;
};
