#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "QNFTlib/http/QNThttpResponse.h"
#include "html/server/StaticPath.h"

// Arbitrary request paths: a path the check lets through has only plain segments, and
// the file response for it (below a web root that does not exist) is never sent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  if (staticPathIsSafe(path)) {
    if (path.front() != '/' || path.find('\0') != std::string_view::npos ||
        path.find('\\') != std::string_view::npos || path.find("//") != std::string_view::npos ||
        path.find("/../") != std::string_view::npos || path.find("/./") != std::string_view::npos ||
        path.back() == '/' || path.ends_with("/..") || path.ends_with("/."))
      std::abort();
  }
  QNThttpResponse* response = staticFileResponse("no-such-web-root", path);
  if (response == nullptr || response->hasHeader()) std::abort();
  delete response;
  return 0;
}
