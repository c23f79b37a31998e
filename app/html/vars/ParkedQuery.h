// The browser connection of a directory query, taken over from the web server and kept
// until the answers of the call-control process have been written on it. Writes never
// block the select loop: what the socket does not take at once is kept and sent as the
// socket becomes writable, so the browser always gets each text whole and in order.
// More than kMaxPending unsent bytes, or a failed send, end the connection. Not the
// answer's format: HVmanager builds the header block and the JSON texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "QNFTlib/net/QNTtcpSocket.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNFTlib/select/QNTselXmt.h"

class QNTselFDSET;

class ParkedQuery : public QNTtcpSocket, public QNTselXmt, public QNTselTim {
 public:
  static constexpr size_t kMaxPending = 1 << 20;
  // A query without any answer within this time is answered as an error.
  static constexpr int64_t kAnswerTimeoutUs = 10'000'000;
  // How long an ended connection may take to deliver its last bytes.
  static constexpr int64_t kLingerUs = 10'000'000;

  // What a parked query tells the one that keeps it (the variable manager): that it got
  // no answer in time, and that it failed or has sent its last bytes (the keeper deletes
  // it then).
  struct Keeper {
    std::function<void(ParkedQuery*)> timedOut;
    std::function<void(ParkedQuery*)> done;
  };

  // loop may be null: then only what the socket takes at once is sent. The keeper
  // outlives the query.
  ParkedQuery(const Keeper& keeper, QNTselFDSET* loop);
  ~ParkedQuery() override;

  // After the connection was taken over: non-blocking, the answer time-out armed.
  void start();
  // Sends the bytes or keeps what the socket does not take now: the bytes taken now (0
  // and more), or -1 when the socket failed or the unsent rest would pass kMaxPending
  // (nothing of this call is kept then).
  int write(const char* data, size_t length);
  // Delivers the unsent rest and then closes; true when nothing is left to send.
  bool finishAndClose();
  bool finishing() const { return finishing_; }
  size_t pending() const { return pending_.size(); }

  bool onTransmit(int64_t now) override;
  int64_t onTimer(int64_t now) override;

 private:
  // Sends from the unsent rest: false when the socket failed.
  bool flush();
  void watchWritable();

  const Keeper& keeper_;
  QNTselFDSET* selectLoop_;
  std::string pending_;
  size_t sentOfPending_ = 0;
  bool finishing_ = false;
};
