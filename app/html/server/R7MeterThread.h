// The meter stream's writer: one thread per process that sends the audio peak levels as
// text blocks to up to 32 HTTP clients ("/tlr/mtr"), each at its own interval and for its
// own duration, without ever blocking on a slow client. Not the request handling: the
// select loop's thread takes the connection over (MeterStream.h) and hands it here.
//
// Sharing: the main thread only fills an empty slot, with a client it has fully built
// (release store), and sets the meter block address; the stream thread alone counts
// down, sends, empties slots and destroys clients (acquire loads).
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "QNFTlib/net/QNTtcpSocket.h"
#include "QNFTlib/thread/QNTthread.h"

// One stream client: its connection, taken over from the HTTP server and non-blocking,
// and its schedule in milliseconds.
class R7MeterConn {
 public:
  static constexpr int kMinIntervalMs = 25;
  static constexpr int32_t kNoEnd = 2147483647;
  // A longer duration (seconds) has no end: in milliseconds it would not fit.
  static constexpr int64_t kLongestDuration = kNoEnd / 1000;

  // Takes socket's descriptor. durationSeconds below 0: no end. intervalMs is the 16-bit
  // interval of the request; below kMinIntervalMs it becomes kMinIntervalMs.
  R7MeterConn(QNTtcpSocket& socket, int64_t durationSeconds, uint16_t intervalMs);
  R7MeterConn(const R7MeterConn&) = delete;
  R7MeterConn& operator=(const R7MeterConn&) = delete;
  virtual ~R7MeterConn() = default;

  QNTtcpSocket socket;
  uint16_t interval;
  int32_t countdown = 0;
  int32_t remaining;
  // The part of a header or block that the socket did not take yet; it goes out before
  // anything else, so the reader never sees a cut line. At most one block or header.
  std::string unsent;
};

class R7MeterThread : public QNTthread {
 public:
  static constexpr int kSlots = 32;
  static constexpr int kHeaderSize = 2000;
  static constexpr int kMaxWaitMs = 250;
  static constexpr int kMeterBlockSize = 16;
  // The longest text block: four values of six characters each.
  static constexpr int kMaxBlockText = 64;

  // The process's thread, created and started on first use with meters as its block.
  static R7MeterThread& instance(const void* meters);

  // Sends the header and puts client into a free slot: true. Otherwise the client is
  // destroyed (its connection closed), the reason written to standard error: false.
  // Main thread only.
  bool registerClient(R7MeterConn* client);
  // Once it returns, the stream thread reads the new block (nullptr: none) and no longer
  // the one before: a pass that was copying that one has finished.
  void setMeters(const void* meters);
  // For the owner of the meter block before it lets the block go (its share detached):
  // the process's thread, if it was ever made, reads no block from now on.
  static void forgetMeters();

  // The two lines of one block from the 16-byte meter block (the low halves of its four
  // 32-bit words, signed): the words at offsets 8 and 12 on the "OCH" line, 0 and 4 on
  // the "ICH" line.
  static std::string formatBlock(const uint8_t* block);
  // One error line of the meter stream, to standard error.
  static void errorLine(const char* text);
  // The header: the HTTP answer head, blanks up to byte 1999, a line feed as byte 2000.
  static std::string_view header();

 protected:
  void body(const std::atomic<bool>* stopRequest) override;

 private:
  explicit R7MeterThread(const void* meters);
  ~R7MeterThread() override = default;
  // One pass's work for the client in slot: false when the client is to be dropped.
  bool serve(R7MeterConn& client, int wait, const std::string& block);
  void drop(int slot);

  static std::atomic<R7MeterThread*> made_;
  // Held while the stream thread copies the block and while the block changes.
  std::mutex metersLock_;
  std::atomic<const void*> meters_;
  std::array<std::atomic<R7MeterConn*>, kSlots> clients_{};
};
