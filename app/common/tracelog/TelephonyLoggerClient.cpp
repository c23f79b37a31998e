/*
 * Registers with the log server and then sends each line as one time-stamped datagram under the id
 * the server assigned. Both connect paths share aim, sendRegistration and takeAnswer; connectAs
 * blocks up to a deadline, while startConnect and pollConnect split the same exchange so that the
 * caller need not wait. connected_ is set by an acceptance alone and cleared by aim, and sendLine
 * sends nothing while it is false.
 */
#include "app/common/tracelog/TelephonyLoggerClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <poll.h>
#include <sys/socket.h>

TelephonyLoggerClient::TelephonyLoggerClient() = default;
TelephonyLoggerClient::~TelephonyLoggerClient() = default;

TelephonyLoggerClient& processLogLink() {
  static TelephonyLoggerClient client;
  return client;
}

void TelephonyLoggerClient::aim(const char* host, uint16_t port) {
  const char* address = host == nullptr || std::strcmp(host, "localhost") == 0 ? "127.0.0.1" : host;
  in_addr parsed{};
  if (inet_pton(AF_INET, address, &parsed) != 1) parsed.s_addr = 0;
  serverIp_ = parsed.s_addr;
  serverPort_ = port;
  server_ = sockaddr_in{};
  server_.sin_family = AF_INET;
  server_.sin_addr = parsed;
  server_.sin_port = htons(port);
  connected_ = false;
}

int TelephonyLoggerClient::sendRegistration(int index) {
  // The id is 0 because the server assigns one in its answer.
  buildRequest(index, 0);
  if (sendBuilt(server_) < 0) {
    // Told at every verbosity: without the registration the link stays down.
    std::perror("sendto");
    closeSocket();
    return -1;
  }
  return 0;
}

int TelephonyLoggerClient::takeAnswer() {
  uint8_t area[kDatagramSize];
  const int n = receive(area, sizeof area);
  if (n < 0) {
    closeSocket();
    return kReceiveFailed;
  }
  // A rejection counts like any other datagram here: connectAs registers again, pollConnect goes
  // on looking.
  if (parseReply(area, n) != kOk) return 1;
  connected_ = true;
  clientId_ = receivedId_;
  return 0;
}

int TelephonyLoggerClient::connectAs(const char* host, uint16_t port, int index, uint32_t waitMs) {
  aim(host, port);
  if (!socket_ && open(0) != 0) return -1;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (sendRegistration(index) != 0) return -1;
    if (verbosity_ > 0) {
      char address[INET_ADDRSTRLEN] = "";
      inet_ntop(AF_INET, &server_.sin_addr, address, sizeof address);
      std::fprintf(stderr,
                   "Connecting to server at address %s (%x) on port %d, type=%x (waiting %u %u)\n",
                   address, static_cast<unsigned>(ntohl(serverIp_)), port,
                   static_cast<unsigned>(index), waitMs / 1000, waitMs % 1000);
    }
    // The deadline is fixed before the loop: with a wait of 3000 ms, an unrelated datagram after
    // 1000 ms leaves 2000 ms for the next try. Nothing left is handled as a timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd p{socket_.get(), POLLIN, 0};
    const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
    if (ready < 0) {
      if (verbosity_ > 0) std::perror("select");
      closeSocket();
      return -1;
    }
    if (ready == 0) {
      if (verbosity_ > 0) std::fprintf(stderr, "Could not connect to server - returning\n");
      closeSocket();
      return -1;
    }
    const int answer = takeAnswer();
    if (answer <= 0) return answer;
    // Anything else: ask again within what is left of the wait.
  }
}

int TelephonyLoggerClient::startConnect(const char* host, uint16_t port, int index) {
  aim(host, port);
  // Unlike connectAs, this does not reuse an open socket, so an answer still queued on the old one
  // is discarded.
  if (open(0) != 0) return -1;
  return sendRegistration(index);
}

int TelephonyLoggerClient::pollConnect() {
  if (connected_) return 0;
  if (!socket_) return -1;
  for (;;) {
    pollfd p{socket_.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0) {
      closeSocket();
      return -1;
    }
    if (ready == 0) return 1;
    const int answer = takeAnswer();
    if (answer <= 0) return answer;
  }
}

int TelephonyLoggerClient::sendLine(const char* text, int length) {
  if (tap_ != nullptr) tap_(tapContext_, text != nullptr ? text : "", text != nullptr ? length : 0);
  if (!connected_) return -1;
  char payload[kMaxLinePayload];
  const time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[64] = "";
  if (asctime_r(&local, stamp) == nullptr) stamp[0] = '\0';
  // asctime_r ends its text with a newline; cutting there leaves 24 characters for a four-digit
  // year. With the space that is 25, so at most 8156 bytes of text fit into 8181 and the rest is
  // cut.
  int at = static_cast<int>(std::strcspn(stamp, "\n"));
  std::memcpy(payload, stamp, static_cast<size_t>(at));
  payload[at++] = ' ';
  int n = text != nullptr && length > 0 ? length : 0;
  if (n > kMaxLinePayload - at) n = kMaxLinePayload - at;
  if (n > 0) std::memcpy(payload + at, text, static_cast<size_t>(n));
  buildRequestWithData(kMsg, clientId_, payload, at + n);
  return sendBuilt(server_);
}

int TelephonyLoggerClient::vprintf(const char* format, va_list args) {
  size_t size = kLineBufferSize;
  for (int round = 0; round < 8; ++round) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer) return -1;
    va_list copy;
    // vsnprintf uses up its argument list, so each round needs a fresh copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer.get(), size, format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < size) return sendLine(buffer.get(), n);
    // The needed length is known after the first round: 9000 characters give a second round with
    // 9001 bytes.
    size = n >= 0 ? static_cast<size_t>(n) + 1 : size * 2;
  }
  return -1;
}

int TelephonyLoggerClient::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int rc = vprintf(format, args);
  va_end(args);
  return rc;
}

int TelephonyLoggerClient::putChar(char c) {
  if (!line_) {
    line_.reset(new (std::nothrow) char[kLineBufferSize]);
    if (!line_) return -1;
    lineLength_ = 0;
  }
  // No terminator is stored; lineLength_ alone marks the end.
  if (lineLength_ < kLineBufferSize) line_[static_cast<size_t>(lineLength_++)] = c;
  return 0;
}

int TelephonyLoggerClient::flushLine() {
  // Without collected characters, a connected client still sends a line with just the time stamp.
  const int rc = sendLine(line_ ? line_.get() : "", line_ ? lineLength_ : 0);
  line_.reset();
  lineLength_ = 0;
  return rc;
}

int TelephonyLoggerClient::requestWriteFile(const char* name) {
  const int n = name != nullptr ? static_cast<int>(std::strlen(name)) : 0;
  buildRequestWithData(kWrfile, clientId_, name, n);
  if (sendBuilt(server_) < 0) {
    if (verbosity_ > 0) std::perror("sendto");
    return -1;
  }
  if (verbosity_ > 0)
    std::fprintf(stderr, "Request server to write file %s\n", name != nullptr ? name : "");
  return 0;
}

int TelephonyLoggerClient::disconnect() {
  // The server removes a record only when id and sender port both match, so this needs the
  // registration's id and socket.
  buildRequest(kDisc, clientId_);
  if (verbosity_ > 0)
    std::fprintf(stderr, "Disonnecting from server at address (%x) on port %d...\n",
                 static_cast<unsigned>(ntohl(serverIp_)), serverPort_);
  return sendBuilt(server_) < 0 ? -1 : 0;
}
