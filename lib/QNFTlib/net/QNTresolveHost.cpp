#include "QNFTlib/net/QNTresolveHost.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/net/QNTnetErrors.h"

int QNTresolveHost(const char* name, uint32_t* out) {
  if (name == nullptr) return -2;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* answer = nullptr;
  int status = getaddrinfo(name, nullptr, &hints, &answer);
  if (status != 0) return (status == EAI_NONAME || status == EAI_NODATA) ? -1 : -2;
  int result = -2;
  for (const addrinfo* e = answer; e != nullptr; e = e->ai_next) {
    if (e->ai_family == AF_INET && e->ai_addrlen >= sizeof(sockaddr_in)) {
      *out = ntohl(reinterpret_cast<const sockaddr_in*>(e->ai_addr)->sin_addr.s_addr);
      result = 0;
      break;
    }
  }
  freeaddrinfo(answer);
  return result;
}

// A name that merely starts with a digit ("3host.example") is a host name, not a
// malformed address: only a complete dotted quad skips the resolver.
int QNThostToIPv4(const char* name, uint32_t* out) {
  if (name == nullptr) {
    *out = 0;
    return 0;
  }
  if (QNTparseDottedQuad(name, out) == 1) return 0;
  uint32_t found = 0;
  if (QNTresolveHost(name, &found) != 0) return QNNnetError::kHostNotFound;
  *out = found;
  return 0;
}
