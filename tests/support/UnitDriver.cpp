/*
 * Sends coded messages through a core-link client and keeps what comes back in received_, which
 * only grows. The waiting calls first search what is kept and only then take more from the client,
 * so a message that arrived during another wait is still found.
 */
#include "support/UnitDriver.h"

#include <chrono>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "support/CoreUnit.h"

namespace qntest {

// client_ is declared before attached_, so it already exists when this initializer attaches it.
UnitDriver::UnitDriver() : attached_(attachWithRetry(client_, kShellType) == 0) {}

bool UnitDriver::send(uint32_t code, const std::string& body, int destination) {
  QNTudpcommMsg msg(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  msg.putU32(code);
  if (!body.empty()) msg.putBlock(body.data(), static_cast<int>(body.size()));
  return client_.sendMsg(msg, destination) == 0;
}

std::string UnitDriver::waitFor(uint32_t code, int timeoutMs) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // With codes 12, 70, 12 kept, waitFor(12) returns the first and then the third, while 70 stays
    // available to its own search.
    size_t& next = next_[code];
    for (; next < received_.size(); ++next) {
      if (readU32(received_[next]) == code) return received_[next++].substr(4);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        limit - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "<none>";
    const std::string message = nextMessage(client_, static_cast<int>(left.count()));
    // Anything shorter than a code is dropped, so reading the code and substr(4) have their four
    // bytes.
    if (message.size() >= 4) received_.push_back(message);
  }
}

size_t UnitDriver::count(uint32_t code) const {
  size_t n = 0;
  for (const std::string& message : received_) n += readU32(message) == code ? 1 : 0;
  return n;
}

}  // namespace qntest

namespace qntest {

bool UnitDriver::waitPresent(int type, int timeoutMs) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Starts from the first kept message and leaves next_ alone, so an earlier announcement counts
  // and waitFor(12) can still return it.
  size_t at = 0;
  for (;;) {
    for (; at < received_.size(); ++at) {
      // The word after the code is tested as a bit mask: type 5 looks for 1u << 5 = 32.
      if (readU32(received_[at]) == 12 && (readU32(received_[at], 4) & (1u << type)) != 0)
        return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        limit - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const std::string message = nextMessage(client_, static_cast<int>(left.count()));
    if (message.size() >= 4) received_.push_back(message);
  }
}

}  // namespace qntest
