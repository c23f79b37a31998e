/*
 * Runs the ping test as callbacks of the select loop, so nothing here waits. start registers the
 * object as receiver and timer and sends the first request; onTimer sends the others and at last
 * calls deliver, while onReceive counts the replies that countable accepts. host_ doubles as the
 * state: it is set while a test runs, and deliver clears it so that the next start is accepted.
 * cpuModelMatches stands apart and shares nothing with the class.
 */
#include "html/server/R7ping.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "html/server/FormBuilder.h"
#include "html/server/PageHost.h"
#include "platform/board/Board.h"

namespace {

constexpr uint8_t kEchoReply = 0;

// The identifier and the sequence go out as the sender's own 16-bit values, so the
// replies carry them the same way.
uint16_t wordAt(const uint8_t* bytes) {
  uint16_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

void resultRow(QNThtmlGen& gen, const char* label, const std::string& value) {
  openElement(gen, "tr", "");
  openElement(gen, "td", "style='text-align: left'");
  gen << label;
  gen.close(1);
  openElement(gen, "td", "style='text-align: right;'");
  gen << value.c_str();
  gen.close(2);
  gen << "\r\n";
}

}  // namespace

R7ping::R7ping() { (void)icmp_.open(nullptr); }

R7ping::~R7ping() = default;

const char* R7ping::start(PageHost& host, const QNTsockAddr& requester, const char* destination) {
  QNTipAddr address;
  // A null, unreadable or all-zero address is refused first, so a typing error is reported as such
  // even while another test runs.
  if (address.parse(destination != nullptr ? destination : "") == 0 || address.address == 0)
    return kInvalidAddress;
  if (host_ != nullptr) return kInProgress;
  QNTselFDSET* loop = host.selectLoop();
  if (icmp_.descriptor() < 0 || loop == nullptr) return kNoRawSocket;
  host_ = &host;
  requester_ = requester;
  (void)loop->addRcv(this, icmp_.descriptor());
  (void)loop->addTim(this, loop->now() + kIntervalUs);
  // A new number per test makes late replies to the previous test fail in countable.
  ++testNumber_;
  sent_ = 0;
  destination_ = address.address;
  sendTime_ = static_cast<uint64_t>(loop->now());
  replies_ = 0;
  counted_ = 0;
  return sendEcho() == 0 ? nullptr : kSendFailed;
}

int R7ping::sendEcho() {
  const QNTicmpPing::Request request{destination_, testNumber_, sent_,
                                     static_cast<uint32_t>(sendTime_ >> 32),
                                     static_cast<uint32_t>(sendTime_)};
  return icmp_.sendEcho(request);
}

bool R7ping::countable(const QNTicmpPing::Reply& reply) {
  if (reply.message[0] != kEchoReply || reply.source != destination_) return false;
  if (wordAt(reply.message + 4) != testNumber_) return false;
  const uint16_t sequence = wordAt(reply.message + 6);
  // The range is tested first and keeps the shift below 10. With counted_ at binary 0101, sequence
  // 3 is accepted and leaves 1101; a second reply with sequence 3 is then refused.
  if (sequence >= kPings || (counted_ >> sequence & 1u) != 0) return false;
  counted_ |= 1u << sequence;
  return true;
}

bool R7ping::onReceive(int64_t) {
  QNTicmpPing::Reply reply{};
  // The reply is read from the socket before anything is checked, so one that does not count is
  // consumed too.
  if (icmp_.receiveReply(-1, reply) == 1 && host_ != nullptr && countable(reply)) ++replies_;
  return true;
}

int64_t R7ping::onTimer(int64_t now) {
  if (host_ == nullptr) return 0;
  // start has sent sequence 0, so calls one to nine send sequences 1 to 9. The tenth makes sent_
  // 10 and delivers the result, about 1.8 + 1 seconds after the start.
  ++sent_;
  if (sent_ < kPings) {
    sendTime_ = static_cast<uint64_t>(now);
    (void)sendEcho();  // a lost request only lowers the count
    return now + (sent_ == kPings - 1 ? kLastWaitUs : kIntervalUs);
  }
  deliver();
  return 0;
}

void R7ping::deliver() {
  QNThttpRhtml* response = host_->newHtmlResponse();
  openElement(*response, "table", "class='wrapper'");
  openElement(*response, "tr", "");
  openElement(*response, "td", "style='text-align: center; font-weight: bold;' colspan=2");
  *response << "Results";
  response->close(2);
  *response << "\r\n";
  resultRow(*response, "Ping destination:", QNTipAddr(destination_).toText());
  resultRow(*response, "Pings sent:", std::to_string(kPings));
  resultRow(*response, "Ping responses received:", std::to_string(replies_));
  response->finish(QNThttpResponse::kStatusOk);
  // On success the response belongs to the host; after a failure it is still ours to delete.
  if (host_->sendResponse(requester_, response) != 0) delete response;
  // Only the receiver is taken out here; the timer ends with the 0 that onTimer returns after this
  // call.
  QNTselRcv::unregister();
  host_ = nullptr;
}

bool cpuModelMatches(int model, const char* text, const char* cpuInfoPath) {
  std::ifstream in(platform::unitPath(cpuInfoPath != nullptr ? cpuInfoPath : ""));
  if (!in) return false;
  bool nameMatches = false, modelMatches = false;
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon + 1);
    const std::string value = line.substr(colon + 1);
    // Must be tested before "model", which is a prefix of this key as well.
    if (key.rfind("model name", 0) == 0) {
      // The search starts at index 1, behind the blank that follows the colon; an empty text
      // matches any value longer than that.
      nameMatches =
          value.size() > 1 && value.find(text != nullptr ? text : "", 1) != std::string::npos;
    } else if (key.rfind("model", 0) == 0) {
      modelMatches = std::strtol(value.c_str(), nullptr, 10) == model;
    }
  }
  return nameMatches && modelMatches;
}
