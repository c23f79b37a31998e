/*
 * Runs one loop on a thread of its own that sleeps until the nearest client is due, copies the
 * meter block once, turns it into text once and offers that text to each occupied slot. A client
 * enters through registerClient, which sends the header from the calling thread before the slot is
 * filled, so its socket is used by one thread at a time. It leaves through drop, when serve
 * reports that its time is over or its socket takes nothing more. Slots pass between the threads
 * as atomic pointers; the block's address changes only under metersLock_.
 */
#include "html/server/R7MeterThread.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <thread>

namespace {

constexpr std::string_view kHeaderText =
    "HTTP/1.1 200 OK\r\nConnection: close\r\nCache-Control: no-cache\r\n"
    "Access-Control-Allow-Origin: *\r\nContent-Type: text/plain\r\n\r\n";
// header() adds 1878 blanks to these 121 bytes to reach 1999. A changed head text needs the number
// here changed with it.
static_assert(kHeaderText.size() == 121);

// The low 16 bits of the little-endian word at offset, as a signed number.
int16_t lowHalf(const uint8_t* block, int offset) {
  // Bytes FE FF give 0xFFFE, which is read as -2; the upper two bytes of the word are not looked
  // at.
  return static_cast<int16_t>(static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8)));
}

// Sends from the front of text until it is empty or the socket would block: the bytes
// sent, or -1 when the socket failed.
int sendSome(QNTtcpSocket& socket, std::string& text) {
  int total = 0;
  while (!text.empty()) {
    const int sent = socket.send(text.data(), static_cast<int>(text.size()), MSG_DONTWAIT);
    if (sent < 0) return -1;
    // What the socket did not take stays in text, so the caller can keep it for its next turn.
    if (sent == 0) break;
    text.erase(0, static_cast<size_t>(sent));
    total += sent;
  }
  return total;
}

}  // namespace

// 2147483 seconds still fit, as 2147483000 ms; 2147484 would overflow the 32-bit count and becomes
// kNoEnd.
R7MeterConn::R7MeterConn(QNTtcpSocket& from, int64_t durationSeconds, uint16_t intervalMs)
    : interval(intervalMs < kMinIntervalMs ? static_cast<uint16_t>(kMinIntervalMs) : intervalMs),
      remaining(durationSeconds < 0 || durationSeconds > kLongestDuration
                    ? kNoEnd
                    : static_cast<int32_t>(durationSeconds * 1000)) {
  socket.takeOver(from);
  socket.setBlocking(false);
}

std::string_view R7MeterThread::header() {
  static const std::string text = [] {
    std::string head(kHeaderText);
    head.resize(kHeaderSize - 1, ' ');
    head += '\n';
    return head;
  }();
  return text;
}

std::string R7MeterThread::formatBlock(const uint8_t* block) {
  // Each line takes at most 15 + 6 + 1 + 6 + 1 = 29 characters, so the block needs 59 with its
  // empty line and 60 with the terminator.
  char text[kMaxBlockText];
  const int n =
      std::snprintf(text, sizeof text, "MTR OCH 1 PEEK:%hd:%hd\nMTR ICH 1 PEEK:%hd:%hd\n\n",
                    lowHalf(block, 8), lowHalf(block, 12), lowHalf(block, 0), lowHalf(block, 4));
  return std::string(text, static_cast<size_t>(n));
}

void R7MeterThread::errorLine(const char* text) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, "%s\n", text);
  std::fwrite(line, 1, static_cast<size_t>(n),
              stderr);  // one write: no line of another thread inside
}

std::atomic<R7MeterThread*> R7MeterThread::made_{nullptr};

R7MeterThread::R7MeterThread(const void* meters) : meters_(meters) {}

// Only the first call's meters counts; later calls return the same thread and leave its block
// address alone.
R7MeterThread& R7MeterThread::instance(const void* meters) {
  // Never destroyed: the thread runs until the process ends.
  static R7MeterThread* const thread = [meters] {
    auto* created = new R7MeterThread(meters);
    (void)created->start();
    made_.store(created, std::memory_order_release);
    return created;
  }();
  return *thread;
}

void R7MeterThread::setMeters(const void* meters) {
  const std::lock_guard<std::mutex> hold(metersLock_);
  meters_.store(meters, std::memory_order_release);
}

void R7MeterThread::forgetMeters() {
  if (R7MeterThread* thread = made_.load(std::memory_order_acquire)) thread->setMeters(nullptr);
}

bool R7MeterThread::registerClient(R7MeterConn* client) {
  std::string head(header());
  // A new connection that takes no byte at all is refused just like a failed one.
  if (sendSome(client->socket, head) <= 0) {
    errorLine("html::tlClient: Sending headers failed");
    errorLine("html::tlClient: Failed to register meter client");
    delete client;
    return false;
  }
  client->unsent = std::move(head);
  client->countdown = 0;
  for (auto& slot : clients_) {
    if (slot.load(std::memory_order_acquire) != nullptr) continue;
    // A plain store is enough, because no other thread fills slots. It comes after unsent and
    // countdown are set, since the stream thread may serve the client at once.
    slot.store(client, std::memory_order_release);
    return true;
  }
  errorLine("html::tlClient: Failed to register meter client");
  delete client;
  return false;
}

void R7MeterThread::body(const std::atomic<bool>* stopRequest) {
  while (!stopRequest->load()) {
    int wait = kMaxWaitMs;
    for (auto& slot : clients_) {
      const R7MeterConn* client = slot.load(std::memory_order_acquire);
      if (client != nullptr && client->countdown < wait) wait = client->countdown;
    }
    if (wait > 0) {
      // A countdown of 10 sleeps 25 ms; serve books the 15 ms too many against the client's next
      // interval.
      if (wait < R7MeterConn::kMinIntervalMs) wait = R7MeterConn::kMinIntervalMs;
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    // Without a meter block the zeros stay, and the clients go on receiving blocks with levels of
    // 0.
    uint8_t block[kMeterBlockSize] = {};
    {
      const std::lock_guard<std::mutex> hold(metersLock_);
      if (const void* meters = meters_.load(std::memory_order_acquire))
        std::memcpy(block, meters, sizeof block);  // may mix two updates of the engine
    }
    const std::string text = formatBlock(block);
    for (int slot = 0; slot < kSlots; ++slot) {
      R7MeterConn* client = clients_[slot].load(std::memory_order_acquire);
      if (client != nullptr && !serve(*client, wait, text)) drop(slot);
    }
  }
  errorLine("html::tlClient: Exiting loop.");
}

bool R7MeterThread::serve(R7MeterConn& client, int wait, const std::string& block) {
  // Tested before the subtraction, so even a duration of 0 seconds gets at least one pass.
  if (client.remaining < 0) return false;
  client.remaining -= wait;
  client.countdown -= wait;
  if (client.countdown > 0) return true;
  // Added, not assigned, to keep the average rate: at interval 100 a countdown of -15 becomes 85.
  client.countdown += client.interval;
  if (!client.socket.isOpen()) return false;
  // A rest from an earlier pass goes first; the new block follows only once it is done.
  int sent = sendSome(client.socket, client.unsent);
  if (sent < 0) return false;
  // While a rest is still waiting this block is skipped for the client, so a slow reader loses
  // blocks instead of piling them up.
  if (client.unsent.empty()) {
    client.unsent = block;
    const int more = sendSome(client.socket, client.unsent);
    if (more < 0) return false;
    sent += more;
  }
  // A client that was due and took nothing, neither rest nor block, is dropped.
  return sent > 0;
}

void R7MeterThread::drop(int slot) {
  R7MeterConn* client = clients_[slot].exchange(nullptr, std::memory_order_acq_rel);
  delete client;
}
