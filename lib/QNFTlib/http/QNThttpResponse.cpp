/*
 * Composes response headers and hands header and body out in pieces to the sender. A setter stores
 * the header text; the sender then repeats data() and consume(), where consume() moves headerSent_
 * on and, once the header is out, passes counts to bodyConsume(). dataAfter() offers body bytes
 * while the header is still unsent, so both can go out together, and fileRange() serves bodies
 * that are sent from a file. A failed send sets dropped_, after which nothing more is offered. The
 * static functions look up status and MIME texts and examine paths.
 */
#include "QNFTlib/http/QNThttpResponse.h"

#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "platform/board/Board.h"

namespace {

// Callers pass the position in this table, not the HTTP code: 2 is 200, 17 is 401 and 20 is 404.
// An entry put in between shifts those behind it.
constexpr const char* kStatus[QNThttpResponse::kStatusCount] = {
    "100 Continue",
    "101 Switching Protocols",
    "200 OK",
    "201 Created",
    "202 Accepted",
    "203 Non-Authoritative Information",
    "204 No Content",
    "205 Reset Content",
    "206 Partial Content",
    "300 Multiple Choices",
    "301 Moved Permanently",
    "302 Found",
    "303 See Other",
    "304 Not Modified",
    "305 Use Proxy",
    "307 Temporary Redirect",
    "400 Bad Request",
    "401 Authorization Required",
    "402 Payment Required",
    "403 Forbidden",
    "404 Not Found",
    "405 Method Not Allowed",
    "406 Not Acceptable",
    "407 Proxy Authentication Required",
    "408 Request Time-out",
    "409 Conflict",
    "410 Gone",
    "411 Length Required",
    "412 Precondition Failed",
    "413 Request Entity Too Large",
    "414 Request-URI Too Large",
    "415 Unsupported Media Type",
    "416 Requested range not satisfiable",
    "417 Expectation Failed",
    "500 Internal Server Error",
    "501 Not Implemented",
    "502 Bad Gateway",
    "503 Service Unavailable",
    "504 Gateway Time-out",
    "505 HTTP Version not supported"};

// The positions are used elsewhere as numbers: kExtensions refers to them, and QNThttpRequest
// expects the form type at 14 and multipart at 15.
constexpr const char* kMime[QNThttpResponse::kMimeCount + 1] = {"text/plain",
                                                                "text/html",
                                                                "text/css",
                                                                "text/xml",
                                                                "image/jpeg",
                                                                "image/gif",
                                                                "image/png",
                                                                "audio/mp3",
                                                                "application/octet-stream",
                                                                "application/pdf",
                                                                "application/zip",
                                                                "application/gzip",
                                                                "application/json",
                                                                "application/javascript",
                                                                "application/x-www-form-urlencoded",
                                                                "multipart/form-data",
                                                                nullptr};

struct Extension {
  const char* text;
  int mime;
};
// Several endings may share one index, as htm and html do; the null text ends the search.
constexpr Extension kExtensions[] = {
    {"txt", 0}, {"int", 0},  {"htm", 1},   {"html", 1}, {"css", 2}, {"xml", 3},
    {"jpg", 4}, {"jpeg", 4}, {"gif", 5},   {"png", 6},  {"mp3", 7}, {"exe", 8},
    {"pdf", 9}, {"zip", 10}, {"gzip", 11}, {"gz", 11},  {"js", 13}, {nullptr, 16}};

constexpr char kServerLine[] = "Server: QNhttpServer/1.0\r\n";

// The setters use this to refuse text with a line break or a quote, which would end a header line
// or a quoted value early.
bool holdsAny(const char* text, const char* forbidden) {
  return std::strpbrk(text, forbidden) != nullptr;
}

// The Content-Type line of a MIME index; none for an index outside the table (its
// "none" entry included).
std::string contentTypeLine(int mimeIndex) {
  const char* mime = QNThttpResponse::mimeText(mimeIndex);
  return mime != nullptr ? std::string("Content-Type: ") + mime + "\r\n" : std::string();
}

}  // namespace

const char* QNThttpResponse::statusText(int index) {
  return index >= 0 && index < kStatusCount ? kStatus[index] : nullptr;
}
const char* QNThttpResponse::mimeText(int index) {
  return index >= 0 && index < kMimeCount ? kMime[index] : nullptr;
}

// The whole text must match, case included, so a type with parameters such as "text/html;
// charset=utf-8" is not found.
int QNThttpResponse::mimeIndex(const char* text) {
  if (text == nullptr) return kMimeUnknown;
  for (int i = 0; i < kMimeCount; ++i) {
    if (std::strcmp(kMime[i], text) == 0) return i;
  }
  return kMimeUnknown;
}

int QNThttpResponse::mimeIndexOfFile(const char* fileName) {
  if (fileName == nullptr) return kMimeUnknown;
  // Walks back from the end to the last '.' or '/'. "x.tar.GZ" yields "GZ" and so index 11;
  // "dir.d/readme" stops at the slash and has no extension.
  const char* end = fileName + std::strlen(fileName);
  const char* p = end;
  while (p > fileName && p[-1] != '.' && p[-1] != '/') --p;
  if (p == fileName || p[-1] != '.') return kMimeUnknown;
  for (const Extension* e = kExtensions; e->text != nullptr; ++e) {
    if (strcasecmp(e->text, p) == 0) return e->mime;
  }
  return kMimeUnknown;
}

int64_t QNThttpResponse::fileSize(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  struct stat info {};
  if (::stat(platform::unitPath(path).c_str(), &info) != 0) return -2;
  // stat follows links, so a link to a regular file passes, while a directory or device gives -3.
  if (!S_ISREG(info.st_mode)) return -3;
  return info.st_size;
}

bool QNThttpResponse::pathIsUnsafe(const char* path) {
  return path == nullptr || pathIsUnsafe(path, std::strlen(path));
}

bool QNThttpResponse::pathIsUnsafe(const char* path, size_t length) {
  if (path == nullptr || length == 0) return path == nullptr;
  // A NUL inside the given length would end the path early for C functions, so they would see
  // another path than the one checked.
  if (std::memchr(path, '\0', length) != nullptr) return true;
  if (path[0] == '/' || path[0] == '\\') return true;
  size_t start = 0;
  // Running up to length itself checks the last component too. In "a/../b" the component from 2 to
  // 4 is ".." and is reported; "..b" has three characters and passes.
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && path[i] != '/' && path[i] != '\\') continue;
    if (i - start == 2 && path[start] == '.' && path[start + 1] == '.') return true;
    start = i + 1;
  }
  return false;
}

// Starts sending from the first byte again. With an empty text data() goes straight to the body.
void QNThttpResponse::setHeaderText(std::string text) {
  header_ = std::move(text);
  headerSent_ = 0;
}

bool QNThttpResponse::setHeader(int statusIndex, int mimeIndex, int64_t length,
                                const char* attachmentName) {
  const char* status = statusText(statusIndex);
  if (status == nullptr || (attachmentName != nullptr && holdsAny(attachmentName, "\r\n\""))) {
    setHeaderText(std::string());
    return false;
  }
  std::string text =
      std::string("HTTP/1.0 ") + status + "\r\n" + kServerLine + contentTypeLine(mimeIndex);
  if (attachmentName != nullptr)
    text += std::string("Content-Disposition: attachment; filename=\"") + attachmentName + "\"\r\n";
  text += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  contentLength_ = length;
  setHeaderText(std::move(text));
  return true;
}

int QNThttpResponse::setAuthHeader(const char* realm, int mimeIndex, int64_t length) {
  if (realm == nullptr || *realm == '\0') realm = "Secure area";
  if (holdsAny(realm, "\r\n\"")) {
    setHeaderText(std::string());
    return 0;
  }
  // Index 17 is the 401 line. The result is the header's length, or 0 for a refused realm.
  std::string text = std::string("HTTP/1.0 ") + statusText(17) + "\r\n" + kServerLine +
                     "WWW-Authenticate: Basic realm=\"" + realm + "\"\r\n" +
                     contentTypeLine(mimeIndex) + "Content-Length: " + std::to_string(length) +
                     "\r\n\r\n";
  contentLength_ = length;
  setHeaderText(std::move(text));
  return static_cast<int>(header_.size());
}

void QNThttpResponse::setRedirect(int statusIndex, const char* location) {
  const char* status = statusText(statusIndex);
  // Unlike setHeader(), a refused call leaves the earlier header in place.
  if (status == nullptr || location == nullptr || holdsAny(location, "\r\n")) return;
  contentLength_ = 0;
  setHeaderText(std::string("HTTP/1.0 ") + status + "\r\n" + kServerLine + "Location: " + location +
                "\r\n\r\n");
}

int64_t QNThttpResponse::setFileHeader(const char* path, const char* attachmentName) {
  const int64_t size = fileSize(path);
  if (size < 0) return size;
  const int mime = mimeIndexOfFile(path);
  // A file with an unknown extension is sent as application/octet-stream.
  setHeader(kStatusOk, mime == kMimeUnknown ? kMimeOctetStream : mime, size, attachmentName);
  return size;
}

// Moves nothing by itself: the same header bytes are offered again until consume() reports how
// many went out.
const uint8_t* QNThttpResponse::data(int32_t& count) {
  count = 0;
  if (dropped_) return nullptr;
  if (headerSent_ < header_.size()) {
    count = static_cast<int32_t>(header_.size() - headerSent_);
    return reinterpret_cast<const uint8_t*>(header_.data() + headerSent_);
  }
  count = 0;
  const uint8_t* body = bodyNext(count);
  return count > 0 ? body : nullptr;
}

int QNThttpResponse::fileRange(int64_t& offset, int32_t& count) {
  offset = 0;
  count = 0;
  // File bytes must not overtake the header, so there is no range until all of it is sent.
  if (dropped_ || headerSent_ < header_.size()) return -1;
  return bodyFileRange(offset, count);
}

// A negative count (a failed send) drops the rest of the response.
void QNThttpResponse::consume(int32_t n) {
  if (n < 0) {
    dropped_ = true;
    return;
  }
  if (headerSent_ < header_.size()) {
    const size_t left = header_.size() - headerSent_;
    if (static_cast<size_t>(n) <= left) {
      headerSent_ += static_cast<size_t>(n);
      return;
    }
    // The rest went out of the body behind the header (dataAfter).
    headerSent_ = header_.size();
    // With 50 header bytes left and 80 sent, the header is finished and 30 go to bodyConsume().
    // Exactly 50 would have returned above without touching the body.
    n -= static_cast<int32_t>(left);
  }
  bodyConsume(n);
}

const uint8_t* QNThttpResponse::dataAfter(int32_t& count) {
  int64_t offset = 0;
  // A file body goes by sendfile once the header is out, never behind it.
  const bool offered =
      !dropped_ && headerSent_ < header_.size() && bodyFileRange(offset, count) < 0;
  // bodyFileRange() was asked just for its sign; a count it may have set must not reach the
  // caller.
  count = 0;
  if (!offered) return nullptr;
  const uint8_t* body = bodyNext(count);
  return count > 0 ? body : nullptr;
}
