/*
 * Finds out by trying: a new socket is bound to the port and closed again, and the two public
 * probes differ only in address reuse.
 */
#include "QNFTlib/hub/isPortBindable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool probe(uint16_t port, int socketType, bool reuse) {
  // Close-on-exec keeps a program started meanwhile from inheriting the socket and holding the
  // port.
  const int fd = ::socket(AF_INET, socketType | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int on = 1;
  // Has to precede bind, which is where reuse is judged.
  if (reuse && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    ::close(fd);
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

}  // namespace

bool isPortBindable(uint16_t port, int socketType) { return probe(port, socketType, false); }

bool isPortBindableReusing(uint16_t port, int socketType) { return probe(port, socketType, true); }
