// The network page's ping test: ten ICMP echo requests to one IPv4 address, 200 ms
// apart, from a raw socket served by the select loop, and after a last second the result
// table sent to the browser that waits for it. One test at a time. Also the processor
// check of the hardware detection, which reads the processor list as the ping test's
// neighbour in the web server. Not a general ping tool: only echo replies of the running
// test from its destination are counted, each sequence once.
#pragma once

#include <cstdint>

#include "QNFTlib/net/QNTicmpPing.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselTim.h"

class PageHost;

class R7ping : public QNTselRcv, public QNTselTim {
 public:
  static constexpr int kPings = 10;
  static constexpr int64_t kIntervalUs = 200'000;
  static constexpr int64_t kLastWaitUs = 1'000'000;
  static constexpr const char* kInvalidAddress = "Invalid IP address - hostnames are not allowed!";
  static constexpr const char* kInProgress = "A ping test is already in progress!";
  static constexpr const char* kNoRawSocket = "Could not open a raw socket - no root rights?";
  static constexpr const char* kSendFailed = "Cannot send out ICMP ping packet";

  // Opens the raw socket; without the right to open one every start is refused.
  R7ping();
  ~R7ping() override;

  // Null when the test started (the result goes to requester later), else the text to
  // show instead.
  const char* start(PageHost& host, const QNTsockAddr& requester, const char* destination);
  bool onReceive(int64_t now) override;
  int64_t onTimer(int64_t now) override;

  bool running() const { return host_ != nullptr; }
  uint32_t replies() const { return replies_; }
  uint16_t testNumber() const { return testNumber_; }

 private:
  int sendEcho();
  void deliver();
  // An echo reply of this test from its destination with a sequence not counted yet.
  bool countable(const QNTicmpPing::Reply& reply);

  QNTicmpPing icmp_;
  uint32_t destination_ = 0;
  uint16_t testNumber_ = 0;
  uint16_t sent_ = 0;
  uint64_t sendTime_ = 0;
  uint32_t replies_ = 0;
  uint32_t counted_ = 0;  // bit n: a reply with sequence n was counted
  PageHost* host_ = nullptr;
  QNTsockAddr requester_;
};

// True when the processor list reports the model number and a model name that holds
// text; with several processors the last one's lines decide. False when the file does
// not open.
bool cpuModelMatches(int model, const char* text, const char* cpuInfoPath);
