/*
 * Fills an IPv4 end point from numbers, text, host names or socket records, and turns it back into
 * a record or text. The text forms funnel into setHostName(), which leaves the resolving to
 * QNThostToIPv4(). The members stay in host byte order, and the swap to network order happens just
 * in the two sockaddr_in conversions.
 */
#include "QNFTlib/net/QNTinetAddr.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QNFTlib/net/QNTaddrText.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/net/QNTresolveHost.h"

namespace {
constexpr uint32_t kLoopback = 0x7F000001u;
}

void QNTinetAddr::set(uint32_t hostOrderAddress, uint16_t hostOrderPort) {
  address = hostOrderAddress;
  port = hostOrderPort;
}

void QNTinetAddr::setPort(uint16_t hostOrderPort, bool clearAddress) {
  port = hostOrderPort;
  if (clearAddress) address = 0;
}

// The range check comes before any change. Once it has passed, the new port stays even when the
// name is not found.
int QNTinetAddr::setHost(const char* name, uint32_t hostOrderPort) {
  if (hostOrderPort > 65535) return QNNnetError::kPortRange;
  port = static_cast<uint16_t>(hostOrderPort);
  return setHostName(name);
}

int QNTinetAddr::setHostName(const char* name) {
  // Cleared first, so a failed lookup cannot leave the previous peer's address behind.
  address = 0;
  uint32_t found = 0;
  int result = QNThostToIPv4(name, &found);
  if (result == 0) address = found;
  return result;
}

int QNTinetAddr::setFromText(const char* text) {
  // This refusal comes before the address is cleared, so the old end point survives it;
  // setHostPort() clears beforehand for that reason.
  if (text == nullptr || *text == '\0' || *text == ':') return QNNnetError::kBadArgument;
  address = 0;
  const char* colon = std::strchr(text, ':');
  if (colon != nullptr) {
    errno = 0;
    long value = std::strtol(colon + 1, nullptr, 10);
    // A negative number is no port either; it must not wrap into one.
    if (errno != 0 || value < 0 || value > 65534) return QNNnetError::kPortRange;
    port = static_cast<uint16_t>(value);
  }
  std::string host = colon != nullptr ? std::string(text, colon) : std::string(text);
  return setHostName(host.c_str());
}

int QNTinetAddr::setHostPort(const char* text) {
  address = 0;
  return setFromText(text);
}

int QNTinetAddr::fromSockaddrIn(const sockaddr_in& record) {
  if (record.sin_family != AF_INET) return 0;
  port = ntohs(record.sin_port);
  address = ntohl(record.sin_addr.s_addr);
  return 1;
}

void QNTinetAddr::toSockaddrIn(sockaddr_in& record) const {
  // Zeroes the padding of the record as well.
  std::memset(&record, 0, sizeof record);
  record.sin_family = AF_INET;
  record.sin_port = htons(port);
  record.sin_addr.s_addr = htonl(address);
}

void QNTinetAddr::clear() {
  port = kNoPort;
  address = 0;
}

bool QNTinetAddr::isLoopback() const { return address == kLoopback; }

bool QNTinetAddr::equals(const QNTinetAddr& other) const {
  return port == other.port && address == other.address;
}

const char* QNTinetAddr::toText(char* buffer, bool withPort) const {
  char* out = QNNaddrText::target(buffer);
  QNTipv4ToText(address, out);
  if (withPort) {
    size_t used = std::strlen(out);
    std::snprintf(out + used, QNNaddrText::kSize - used, ":%u", static_cast<unsigned>(port));
  }
  return out;
}
