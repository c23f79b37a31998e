#include "html/server/StaticPath.h"

#include <fcntl.h>
#include <string>

#include "QNFTlib/http/QNThttpRfile.h"
#include "platform/board/Board.h"

bool staticPathIsSafe(std::string_view path) {
  if (path.size() < 2 || path.front() != '/') return false;
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
    return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

QNThttpResponse* staticFileResponse(const char* webRoot, std::string_view path) {
  int fd = -1;
  // Non-blocking, so a FIFO planted below the root cannot hold the loop; the file
  // response refuses everything but a regular file.
  if (staticPathIsSafe(path))
    fd = platform::openBeneath(webRoot, path.substr(1), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  const std::string name(path);
  return new QNThttpRfile(fd, name.c_str(), nullptr);
}
