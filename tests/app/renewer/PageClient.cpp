/*
 * Speaks plain HTTP over a new TCP connection to loopback port 80 for each request: exchange
 * collects the raw answer, bodyOf cuts off the header and fetchPage joins the two, so a refused
 * connection comes out as an empty page.
 */
#include "PageClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace renewertest {

Answer exchange(const std::string& request) {
  Answer answer;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(80);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return answer;
  }
  if (!request.empty()) (void)send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 3000) != 1) break;
    char block[4096];
    const ssize_t n = recv(fd, block, sizeof block, 0);
    if (n <= 0) {
      // An orderly end and a reset both count as closed; 3 s of silence leaves the loop earlier,
      // with closed still false.
      answer.closed = n == 0 || errno == ECONNRESET;
      break;
    }
    answer.bytes.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return answer;
}

std::string bodyOf(const std::string& response) {
  const size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : response.substr(end + 4);
}

std::string fetchPage() { return bodyOf(exchange("GET / HTTP/1.0\r\n\r\n").bytes); }

}  // namespace renewertest
