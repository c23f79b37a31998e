// The NTP query engine: one 48-byte client request (mode 3) over UDP to each server of
// a list in turn, until one gives a valid server reply within the reply time-out, and
// the result of that exchange: round trip, the server's hold, its reference id and the
// server's time at the middle of the round trip.
//
// query() blocks for up to the time-out per server and is meant for a thread of its
// own; the server list, the flags and the result are guarded by lock(), which derived
// classes back with a real mutex (the base's is empty, so the base alone belongs to
// one thread). Not a clock discipline: comparing and setting the clock is the user's
// job (NTPquerier in the storage process).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class QNTntpQuerier {
 public:
  static constexpr int kPacketSize = 48;
  static constexpr uint16_t kServerPort = 123;
  static constexpr int64_t kReplyTimeoutUs = 2'000'000;

  // The result of one query, cleared at its start.
  struct NtpResult {
    int32_t code = 0;           // 0 success, else a QNNntpError code
    uint64_t attemptStart = 0;  // now() when the attempt on the last tried server began
    uint64_t sendTime = 0;      // now() when the request was sent (t1)
    uint64_t roundTrip = 0;     // microseconds from sending to the end of receiving
    int64_t serverHold = 0;     // the server's transmit minus receive time, NTP 32.32, signed
    char referenceId[8] = {};   // reply bytes 12..15, non-printable bytes as 0, then NUL
    uint64_t serverTime = 0;    // the server's time at localTime, microseconds since 1900
    uint64_t localTime = 0;     // now() at the middle of the round trip
  };

  // What a received datagram is to the query.
  enum class Reply { accepted, unusable, foreign };

  QNTntpQuerier();
  virtual ~QNTntpQuerier();
  QNTntpQuerier(const QNTntpQuerier&) = delete;
  QNTntpQuerier& operator=(const QNTntpQuerier&) = delete;

  // Slot 0: true locks, false unlocks the guard of list, flags and result.
  virtual void lock(bool on);
  // Slot 1: the current time; true when it is in microseconds, false when it holds
  // NTP 32.32 (seconds in the high word).
  virtual bool now(uint64_t& time);
  // Slot 2: called with true before a request is sent, with false after the reply.
  virtual void exchangeHook(bool before);

  // One query over the server list: 0, or a QNNntpError code.
  [[nodiscard]] int query();
  // 1 while a query runs, 2 when a result was ready (the flag is cleared), 0 when
  // there is nothing new; always copies the result.
  int takeResult(NtpResult& out);

  void setServer(const std::string& name);
  void clearServers();
  void addServer(const std::string& name);
  void setFallbackServers();
  std::vector<std::string> servers();

  // Ends a running query soon (its wait for a reply wakes up); query() refuses until
  // allowQueries(). For the owner's shutdown.
  void stop();
  void allowQueries();
  // The wait for a reply per server (tests shorten it).
  void setReplyTimeoutUs(int64_t us) { replyTimeoutUs_ = us; }

  // NTP 32.32 to microseconds, rounded to nearest, and back (seconds modulo 2^32).
  static uint64_t ntpToUs(uint64_t ntp);
  static uint64_t usToNtp(uint64_t us);
  // A timestamp's microseconds since 1900, its era chosen by the top bit of the
  // seconds: set, 1968..2036; clear, 2036..2104.
  static uint64_t timestampToUs(uint64_t ntp);

  // Checks a datagram from sender (host order) against the request whose transmit
  // field carried sent; accepted only from the queried address and port 123, with 48
  // bytes, leap indicator not 3, mode 4, stratum 1..15, the sent value echoed as
  // originate and a non-zero transmit timestamp. A datagram that answers the request
  // but cannot be used (unsynchronised, stratum 0, wrong mode) is unusable; any other
  // is foreign.
  static Reply checkReply(const uint8_t* data, int length, uint32_t senderAddress,
                          uint16_t senderPort, uint32_t queriedAddress, uint64_t sent);
  // Fills the server fields of result from an accepted reply and t1, t2.
  static void decodeReply(const uint8_t* data, uint64_t t1, uint64_t t2, NtpResult& result);
  // The 48-byte client request carrying t1.
  static void buildRequest(uint8_t* packet, uint64_t t1);

 private:
  uint64_t nowUs();
  // The result of asking one server: 0 answered, 1 unresolvable, 2 no valid reply.
  int askServer(const std::string& name, NtpResult& result);
  // Waits for readable fd or a stop: true when fd is readable.
  bool waitReadable(int fd, int64_t timeoutUs);
  bool nameAt(size_t index, std::string& name);

  std::vector<std::string> servers_;
  bool running_ = false;
  bool ready_ = false;
  NtpResult result_;
  std::atomic<bool> stopped_{false};
  int wakeFd_ = -1;  // eventfd that stop() signals
  int64_t replyTimeoutUs_ = kReplyTimeoutUs;
};
