/*
 * Carries log requests and replies over UDP, each datagram holding a client id, a sequence number,
 * a word and a payload, and writes pieces to a gzip file. One buffer and one length serve both
 * directions: the build methods leave a datagram there for sendBuilt, and parseDatagram replaces
 * it, so what was built must be sent before parsing. The address is shared too: open fills it with
 * the local address, receive with the sender's. The file state runs from 0 (none) through 1 (to be
 * opened) to 2 (open).
 */
#include "app/common/tracelog/TelephonyLogLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

const char* const TelephonyLogLink::kRequestWords[kRequestCount] = {
    "CLIENT", "REQUEST", "DISC", "MSG", "ALL", "FILE", "WRFILE"};
const char* const TelephonyLogLink::kReplyWords[kFin + 1] = {"OK",    "REJECT", "LOG", "FILE",
                                                             "EFILE", "WRFILE", "FIN"};

namespace {

// Numbers travel least significant byte first, so both ends agree whatever their byte order: 513
// goes out as 01 02 00 00.
void putLe32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v >> 16);
  at[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t getLe32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

TelephonyLogLink::TelephonyLogLink() = default;

TelephonyLogLink::~TelephonyLogLink() {
  if (file_ != nullptr) gzclose(file_);
  closeSocket();
}

// May be called again: an earlier file and socket are closed first. Address and port are given in
// host byte order.
int TelephonyLogLink::open(uint16_t localPort, uint32_t bindAddr) {
  fileState_ = 0;
  if (file_ != nullptr) gzclose(file_);
  file_ = nullptr;
  closeSocket();
  socket_.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket_) return kNoSocket;
  address_ = sockaddr_in{};
  address_.sin_family = AF_INET;
  address_.sin_addr.s_addr = htonl(bindAddr);
  address_.sin_port = htons(localPort);
  if (bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0) {
    closeSocket();
    return kBindFailed;
  }
  if (verbosity_ > 0) {
    char text[INET_ADDRSTRLEN] = "";
    uint16_t port = 0;
    // With port 0 the system picks the port, so the bound address is asked for instead of printing
    // address_.
    localAddress(text, sizeof text, port);
    std::fprintf(stderr, "Initialized socket with ip %s and port %d!\n", text, port);
  }
  return 0;
}

void TelephonyLogLink::closeSocket() { socket_.reset(); }

int TelephonyLogLink::localAddress(char* text, int textSize, uint16_t& port) const {
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  const int rc = getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&bound), &size);
  if (rc == 0) {
    if (text != nullptr && textSize > 0)
      inet_ntop(AF_INET, &bound.sin_addr, text, static_cast<socklen_t>(textSize));
    port = ntohs(bound.sin_port);
  }
  return rc;
}

void TelephonyLogLink::build(const char* word, uint32_t clientId, const void* data, int length,
                             int* taken) {
  std::memset(buffer_, 0, sizeof buffer_);
  putLe32(buffer_, clientId);
  // The number goes up with each datagram built, not sent, so sending the same buffer twice
  // repeats it.
  putLe32(buffer_ + 4, sequence_++);
  const int wordLength = static_cast<int>(std::strlen(word));
  std::memcpy(buffer_ + kHeaderSize, word, static_cast<size_t>(wordLength));
  int at = kHeaderSize + wordLength;
  int n = data != nullptr && length > 0 ? length : 0;
  // A payload that does not fit is cut, and taken tells the caller how many bytes went in.
  if (n > kDatagramSize - at) n = kDatagramSize - at;
  if (n > 0) std::memcpy(buffer_ + at, data, static_cast<size_t>(n));
  if (taken != nullptr) *taken = n;
  length_ = at + n;
}

void TelephonyLogLink::buildRequestWithData(int index, uint32_t clientId, const void* data,
                                            int length) {
  // An index outside the table leaves the buffer and its length as they were.
  if (index < 0 || index >= kRequestCount) return;
  build(kRequestWords[index], clientId, data, length, nullptr);
}

void TelephonyLogLink::buildReply(int index, uint32_t clientId, const void* data, int length,
                                  int* taken) {
  if (taken != nullptr) *taken = 0;
  if (index < 0 || index >= kFin) return;
  build(kReplyWords[index], clientId, data, length, taken);
}

// Matches the word as a prefix, since the payload follows it with no separator. The first match
// wins, so a table must not list a word ahead of a longer one that starts with it. The count
// stands for no match.
int TelephonyLogLink::classify(const uint8_t* bytes, int length, int count,
                               const char* const* table) {
  if (bytes == nullptr || length < kHeaderSize) return count;
  for (int i = 0; i < count; ++i) {
    const int wordLength = static_cast<int>(std::strlen(table[i]));
    if (length < kHeaderSize + wordLength) continue;
    if (std::memcmp(bytes + kHeaderSize, table[i], static_cast<size_t>(wordLength)) == 0) return i;
  }
  return count;
}

int TelephonyLogLink::parseDatagram(const uint8_t* bytes, int length, int count,
                                    const char* const* table) {
  const int index = classify(bytes, length, count, table);
  // An unknown datagram leaves the buffer, the length and the received id untouched.
  if (index == count) return index;
  receivedId_ = getLe32(bytes);
  receivedSequence_ = getLe32(bytes + 4);
  const int start = kHeaderSize + static_cast<int>(std::strlen(table[index]));
  int n = length - start;
  if (n > kDatagramSize) n = kDatagramSize;
  std::memset(buffer_, 0, sizeof buffer_);
  // The payload may lie in the buffer itself: memmove.
  if (n > 0) std::memmove(buffer_, bytes + start, static_cast<size_t>(n));
  length_ = n;
  return index;
}

// One generator for the process, seeded once: ids drawn in the same second differ.
uint32_t TelephonyLogLink::newClientId() {
  static std::mt19937 draws{std::random_device{}()};
  // Zero is drawn again, so no client gets it as its id.
  uint32_t v = 0;
  while (v == 0) v = static_cast<uint32_t>(draws());
  return v;
}

int TelephonyLogLink::copyFile(const char* source, const char* target) {
  // The source is opened first, so a missing one does not create or empty the target.
  const platform::UniqueFd in(::open(source, O_RDONLY | O_CLOEXEC));
  if (!in) return kSourceUnreadable;
  platform::UniqueFd out(::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!out) return kTargetNotCreated;
  int result = 0;
  char block[1024];
  for (;;) {
    const ssize_t n = ::read(in.get(), block, sizeof block);
    if (n == 0) break;
    // A failed read gives the same code as a failed write.
    if (n < 0 || !platform::writeAll(out.get(), block, static_cast<size_t>(n))) {
      result = kWriteFailed;
      break;
    }
  }
  // The close reports a write the kernel could not complete.
  if (::close(out.release()) != 0 && result == 0) result = kWriteFailed;
  return result;
}

int TelephonyLogLink::writeFilePiece(const char* name, const void* data, int length) {
  // The file is opened with the first piece, while the state is 1; if that fails, the state stays
  // 1 and the next piece tries again.
  if (file_ == nullptr && fileState_ == 1) {
    file_ = gzopen(name, "wb");
    if (file_ == nullptr) {
      if (verbosity_ > 0)
        std::fprintf(stderr, "Failed to open file (%p)\n", static_cast<void*>(file_));
      return -1;
    }
    fileState_ = 2;
    if (verbosity_ > 0)
      std::fprintf(stderr, "Opened file %s (%p)\n", name, static_cast<void*>(file_));
  }
  // With no file under way the piece is ignored and the result is still 0.
  if (fileState_ < 2) return 0;
  if (length > 0) gzwrite(file_, data, static_cast<unsigned>(length));
  if (verbosity_ > 0) std::fprintf(stderr, "file (%d) ...\n", length);
  return 0;
}

void TelephonyLogLink::closeFile() {
  if (fileState_ == 0) return;
  if (file_ != nullptr) {
    // What the buffer still holds is written as the last piece, so a caller must not have written
    // it already or built a new datagram since.
    if (length_ > 0) gzwrite(file_, buffer_, static_cast<unsigned>(length_));
    if (verbosity_ > 0) std::fprintf(stderr, "Closing file \n");
    gzclose(file_);
  }
  file_ = nullptr;
  fileState_ = 0;
}

int TelephonyLogLink::sendBuilt(const sockaddr_in& to) {
  if (!socket_) return -1;
  const ssize_t n = sendto(socket_.get(), buffer_, static_cast<size_t>(length_), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return static_cast<int>(n);
}

int TelephonyLogLink::receive(uint8_t* area, int size) {
  socklen_t fromSize = sizeof address_;
  // A datagram longer than the area is cut, and the sender's address replaces the one held before.
  const ssize_t n = recvfrom(socket_.get(), area, static_cast<size_t>(size), 0,
                             reinterpret_cast<sockaddr*>(&address_), &fromSize);
  return n < 0 ? -1 : static_cast<int>(n);
}
