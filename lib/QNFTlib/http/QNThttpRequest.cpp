/*
 * Turns the bytes of one connection into a parsed request, in whatever pieces they arrive.
 * appendData() gathers the header up to its empty line, onHeaderComplete() has it parsed once, and
 * the rest of the same block goes on to receiveBody(), which feeds one upload target after
 * another. Parsing cuts the header buffer with NUL bytes and records offsets, so names and values
 * are read in place as C strings. Errors met while receiving pass through fail(), after which no
 * more data are taken. Limits and error codes come from the server's QNThttpLimits.
 */
#include "QNFTlib/http/QNThttpRequest.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "QNFTlib/http/QNFbase64decode.h"
#include "QNFTlib/http/QNThttpErrors.h"
#include "QNFTlib/http/QNThttpPostMem.h"
#include "QNFTlib/http/QNThttpResponse.h"
#include "QNFTlib/http/QNThttpServer.h"
#include "QNFTlib/http/QNThttpValueParams.h"

namespace {
// A line feed counts as blank, so skipping behind a cut '\r' lands on the next line; '\r' does
// not, so the empty line that ends the header is still seen.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr char kBasic[] = "Basic ";

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '-' || c == '.' || c == '_';
}

// Credentials come in whole groups of four characters, padded only at their end, so
// that nothing follows the encoded user and password.
bool isWholeBase64(const char* text) {
  const size_t n = std::strlen(text);
  if (n == 0 || n % 4 != 0) return false;
  // At most two '=' count as padding; a third stays among the checked characters and fails there.
  // "YTo=" has one, "YTpi" none.
  size_t padding = 0;
  while (padding < 2 && text[n - 1 - padding] == '=') ++padding;
  for (size_t i = 0; i < n - padding; ++i)
    if (!isBase64Character(text[i])) return false;
  return true;
}

}  // namespace

QNThttpRequest::QNThttpRequest(QNThttpServer* server, const QNTsockAddr& peer)
    : server_(server), limits_(server != nullptr ? &server->limits() : &QNThttpLimits::web()) {
  header_.setPattern("\r\n\r\n");
  partHeader_.setMaxLength(limits_->maxBufferBytes);
  peer_.copy(peer);
}

QNThttpRequest::~QNThttpRequest() = default;

int QNThttpRequest::fail(int code) {
  state_ = kFailed;
  return code;
}

int QNThttpRequest::appendData(const char* data, int length) {
  if (state_ == kFailed) return kFailed;
  // In a build without a bodyTooLong code, data behind the end are ignored and the state is
  // returned again; otherwise the request fails with the positive kFailed, not a negative code.
  if (state_ == kCompleteNoBody || state_ == kCompleteWithBody)
    return codes().bodyTooLong == 0 ? state_ : fail(kFailed);
  if (data == nullptr || length < 1) return fail(codes().noData);
  QNThttpBlock block{data, length};
  if (state_ == kReadingHeader) {
    const int found = header_.append(block);
    if (found < 0) return fail(found);
    if (found == QNThttpSearchBuf::kNeedMore) {
      return header_.length() > limits_->maxBufferBytes ? fail(codes().bufferFull) : kReadingHeader;
    }
    if (limits_->strictBuffer && header_.length() > limits_->maxBufferBytes)
      return fail(codes().bufferFull);
    const int result = onHeaderComplete(block);
    // A POST goes on even when the block is used up, so that a body of length 0 can complete
    // without another call.
    if (result != kReceivingBody) return result;
  }
  // A multipart body is bounded by Content-Length as a single part is, so a peer cannot
  // keep sending parts for ever.
  bodyReceived_ += block.length;
  if (bodyReceived_ > contentLength_) {
    // A build without that code ignores what comes behind the announced length.
    if (codes().bodyTooLong != 0) return fail(codes().bodyTooLong);
    // With 100 bytes announced, 90 received and a block of 15, the count stands at 105, so the
    // block is cut to 10.
    block.length -= static_cast<int>(bodyReceived_ - contentLength_);
    bodyReceived_ = contentLength_;
  }
  const int result = receiveBody(block);
  // Once every announced byte is in, a multipart body still waiting for its end marker
  // can never complete.
  if (result == kReceivingBody && contentType_ == kMultipart && bodyReceived_ == contentLength_)
    return fail(codes().bodyIncomplete);
  return result;
}

int QNThttpRequest::onHeaderComplete(QNThttpBlock& block) {
  const int code = parseHeader();
  if (code < 0) return fail(code);
  if (method_ == kMethodGet) {
    state_ = kCompleteNoBody;
    // Without a getWithBody code, bytes behind a GET header are dropped; with one they fail the
    // request.
    if (codes().getWithBody == 0) block.length = 0;
    return block.length > 0 ? fail(codes().getWithBody) : kCompleteNoBody;
  }
  // A body that is not multipart has no part header to read; marked complete, the reader is passed
  // over and receiveBody() goes straight to the target.
  if (contentType_ != kMultipart) partHeader_.markComplete();
  // A part header shares the receive buffer with the request's header.
  partHeader_.setMaxLength(limits_->maxBufferBytes - header_.length());
  if (contentType_ == kFormMime && limits_->formInBuffer) {
    // This target is made here, not by the server. targets_ owns it, and since it is current
    // already, receiveBody() does not ask for another.
    auto* form = new QNThttpPostMem(*this);
    form->setLimit(limits_->maxBufferBytes - header_.length());
    formBody_ = form;
    targets_.emplace_back(form);
    currentTarget_ = form;
  }
  state_ = kReceivingBody;
  return kReceivingBody;
}

// One pass per part: the part's header, a target for it, its content. A body that is not
// multipart is a single part without header, so an empty one completes at once.
int QNThttpRequest::receiveBody(QNThttpBlock& block) {
  const bool multipart = contentType_ == kMultipart;
  for (;;) {
    if (currentTarget_ != nullptr) {
      const int result = currentTarget_->receive(block);
      // The form shares the buffer limit with the header, so passing its limit is reported as a
      // full buffer, not as a long body.
      if (result < 0)
        return fail(currentTarget_ == formBody_ && result == QNNhttpError::kBodyTooLong
                        ? codes().bufferFull
                        : result);
      if (currentTarget_->received() > contentLength_) return fail(codes().bodyTooLong);
      if (result == 0) return kReceivingBody;
      if (!multipart || limits_->singlePart) {
        if (block.length > 0 && codes().bodyTooLong != 0) return fail(codes().bodyTooLong);
        state_ = kCompleteWithBody;
        return kCompleteWithBody;
      }
      // The finished target stays in targets_; clearing the pointer makes this pass go on to the
      // next part header.
      currentTarget_ = nullptr;
    }
    if (partHeader_.state() != QNThttpPartHeader::kComplete) {
      if (block.length < 1) return kReceivingBody;
      const int part = partHeader_.append(block);
      if (part == QNNhttpError::kHeaderTooLong) return fail(codes().bufferFull);
      if (part < 0) return fail(part);
      if (part == QNThttpPartHeader::kCollecting) return kReceivingBody;
      if (limits_->singlePart) {
        const int added = addSinglePart(part);
        if (added < 0) return fail(added);
        continue;
      }
      if (part == QNThttpPartHeader::kEndMarker) {
        if (block.length > 0) return fail(codes().dataAfterEnd);
        state_ = kCompleteWithBody;
        return kCompleteWithBody;
      }
    }
    const int added = addTarget();
    if (added < 0) return fail(added);
  }
}

int QNThttpRequest::addTarget() {
  // The server is asked before takeHeader() hands the part header over, so it can still read
  // partHeader() to choose a target. targets_ then owns what it returns.
  QNThttpPostBase* target = server_ != nullptr ? server_->getPostTarget(*this) : nullptr;
  if (target == nullptr) return codes().noPostTarget;
  targets_.emplace_back(target);
  // A target that brought a header of its own leaves the part's header unused; the
  // reader starts afresh for the next part either way.
  if (!target->takeHeader(partHeader_)) partHeader_.reset();
  currentTarget_ = target;
  return 0;
}

// The one part of a body that carries only one: its data are what the content length
// leaves for them between the part header and the closing delimiter, which is the
// delimiter line again with "--" and the line end.
int QNThttpRequest::addSinglePart(int part) {
  if (part != QNThttpPartHeader::kComplete) return codes().noDelimiter;
  const char* text = partHeader_.text();
  const size_t delimiterLength = std::strcspn(text, "\r");
  if (delimiterLength == 0) return codes().emptyDelimiter;
  const std::string trailer = "\r\n" + std::string(text, delimiterLength) + "--\r\n";
  // For a first line "--X" the trailer takes 9 bytes, so a content length of 200 and a part header
  // of 60 leave 131 for the data. Set before getPostTarget(), so the server can read
  // partDataLength().
  partDataLength_ = contentLength_ - partHeader_.length() - static_cast<int64_t>(trailer.size());
  // A content length too small for the part's own framing leaves no data at all.
  if (partDataLength_ < 0) return codes().badContentLength;
  QNThttpPostBase* target = server_ != nullptr ? server_->getPostTarget(*this) : nullptr;
  if (target == nullptr) return codes().noPostTarget;
  targets_.emplace_back(target);
  target->setTrailer(trailer, partDataLength_, codes().dataAfterEnd);
  if (!target->takeHeader(partHeader_)) partHeader_.reset();
  currentTarget_ = target;
  return 0;
}

int QNThttpRequest::skipBlanks(int p) const {
  const char* text = header_.text();
  while (isBlank(text[p])) ++p;
  return p;
}

// Cuts the line at its two spaces and its '\r'. "GET /a?b=1 HTTP/1.0" gives the offsets 0, 4 and
// 11. p ends at the first field, or at the '\r' of the empty line when there are no fields.
int QNThttpRequest::parseRequestLine(int& p) {
  char* text = header_.text();
  char* space = std::strchr(text, ' ');
  if (space == nullptr) return codes().malformed;
  *space = '\0';
  methodOffset_ = 0;
  p = skipBlanks(static_cast<int>(space - text) + 1);
  urlOffset_ = p;
  space = std::strchr(text + p, ' ');
  if (space == nullptr) return codes().malformed;
  *space = '\0';
  p = skipBlanks(static_cast<int>(space - text) + 1);
  protocolOffset_ = p;
  char* cr = std::strchr(text + p, '\r');
  if (cr == nullptr) return codes().malformed;
  *cr = '\0';
  p = skipBlanks(static_cast<int>(cr - text) + 1);
  return 0;
}

// Every field within the header is kept: a browser's Content-Length, Authorization or
// Cookie may stand behind many others.
int QNThttpRequest::parseFields(int p) {
  char* text = header_.text();
  while (text[p] != '\r') {
    // Fields past the maximum are left out without an error.
    if (limits_->maxHeaderFields > 0 && headerCount() >= limits_->maxHeaderFields) break;
    if (text[p] == '\0') return codes().malformed;
    const size_t nameLength = std::strcspn(text + p, ":\r");
    if (text[p + nameLength] != ':') return codes().malformed;
    text[p + nameLength] = '\0';
    // For "Host: box" at offset 20 the name is at 20 and the value at 26. An empty value starts at
    // its own '\r', which the cut below turns into an empty string.
    Field field{p, skipBlanks(p + static_cast<int>(nameLength) + 1)};
    char* cr = std::strchr(text + field.value, '\r');
    if (cr == nullptr) return codes().malformed;
    *cr = '\0';
    fields_.push_back(field);
    p = skipBlanks(static_cast<int>(cr - text) + 1);
  }
  return 0;
}

// Cuts the URL at '?', so that url() gives the part before it, then splits the rest in place.
// Names and values are not percent-decoded, and a trailing '&' simply ends the loop.
int QNThttpRequest::parseQuery() {
  char* url = textAt(urlOffset_);
  char* query = std::strchr(url, '?');
  if (query == nullptr) return 0;
  *query++ = '\0';
  char* text = header_.text();
  while (*query != '\0') {
    if (arguments_.size() >= kMaxArguments) return codes().tooManyArguments;
    char* equals = std::strchr(query, '=');
    if (equals == nullptr) return codes().argumentWithoutValue;
    *equals++ = '\0';
    arguments_.push_back(Field{static_cast<int>(query - text), static_cast<int>(equals - text)});
    // ";" separates only in the last argument.
    char* end = std::strchr(equals, '&');
    // "a=1;b=2&c=3" gives a the value "1;b=2", while "a=1&b=2;c=3" gives three arguments.
    if (end == nullptr) end = std::strchr(equals, ';');
    if (end == nullptr) break;
    *end = '\0';
    query = end + 1;
  }
  return 0;
}

int QNThttpRequest::parseContent() {
  const char* length = at(findHeader("Content-Length"));
  if (length != nullptr) {
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so an old ERANGE
    // would spoil the check.
    errno = 0;
    const long long value = std::strtoll(length, &end, 10);
    if (end == length || errno == ERANGE || value < 0) return codes().badContentLength;
    contentLength_ = value;
  }
  contentTypeOffset_ = findHeader("Content-Type");
  if (contentTypeOffset_ < 0) return method_ == kMethodPost ? codes().badContentType : 0;
  QNThttpValueParams params;
  params.parse(contentTypeText());
  contentType_ = QNThttpResponse::mimeIndex(params.name(0));
  if (contentType_ == kNoMime) return codes().badContentType;
  if (method_ != kMethodPost) return 0;
  if (limits_->formOrMultipartOnly && contentType_ != kFormMime && contentType_ != kMultipart)
    return codes().badContentType;
  // A missing length leaves contentLength_ at 0. Without a form limit it is refused here; with
  // one, the range check below refuses it for a body that is not multipart.
  if (length == nullptr && limits_->maxFormLength == 0) return codes().badContentLength;
  // The whole 64-bit value is compared: nothing is narrowed before the check.
  const int64_t limit =
      contentType_ == kMultipart ? limits_->maxMultipartLength : limits_->maxFormLength;
  if (limit > 0 && (contentLength_ < 1 || contentLength_ > limit)) return codes().badContentLength;
  const char* boundary = params.param("boundary");
  // The line break belongs to the delimiter, so it is not written as content. Targets read this
  // text in their constructor, so it must be set before the first one is made.
  if (boundary != nullptr && *boundary != '\0') boundary_ = std::string("\r\n--") + boundary;
  // Without a boundary no part of a multipart body can ever end.
  if (contentType_ == kMultipart && boundary_.empty()) return codes().badContentType;
  return 0;
}

int QNThttpRequest::parseHeader() {
  if (std::strncmp(header_.text(), "--\r\n", 4) == 0) return codes().malformed;
  int p = 0;
  // The order matters: the request line yields the start of the fields and the URL for the query,
  // and parseContent() needs the fields as well as method_.
  int code = parseRequestLine(p);
  if (code == 0) code = parseFields(p);
  if (code == 0) code = parseQuery();
  if (code < 0) return code;
  const char* method = methodText();
  if (std::strcmp(method, "GET") == 0) {
    method_ = kMethodGet;
  } else if (std::strcmp(method, "POST") == 0) {
    method_ = kMethodPost;
  } else {
    return codes().badMethod;
  }
  code = parseContent();
  userOffset_ = passwordOffset_ = -1;
  return code;
}

const char* QNThttpRequest::url() const {
  return state_ == kReadingHeader ? nullptr : at(urlOffset_);
}

int QNThttpRequest::findHeader(const char* name) const {
  if (name == nullptr) return -1;
  for (const Field& field : fields_) {
    if (std::strcmp(header_.text() + field.name, name) == 0) return field.value;
  }
  return -1;
}

const char* QNThttpRequest::headerValue(const char* name) const {
  return state_ == kReadingHeader ? nullptr : at(findHeader(name));
}

const char* QNThttpRequest::header(int n, const char** value) const {
  if (n < 0 || n >= headerCount()) return nullptr;
  if (value != nullptr) *value = at(fields_[static_cast<size_t>(n)].value);
  return at(fields_[static_cast<size_t>(n)].name);
}

QNThttpRequest::Argument QNThttpRequest::argument(int n) const {
  if (state_ == kReadingHeader || n < 0 || n >= argumentCount()) return Argument{nullptr, nullptr};
  const Field& field = arguments_[static_cast<size_t>(n)];
  return Argument{at(field.name), at(field.value)};
}

const char* QNThttpRequest::argValue(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const Field& field : arguments_) {
    if (std::strcmp(header_.text() + field.name, name) == 0) return at(field.value);
  }
  return nullptr;
}

void QNThttpRequest::argValues(Argument* table) const {
  for (; table != nullptr && table->name != nullptr; ++table) table->value = argValue(table->name);
}

bool QNThttpRequest::parseAuthorization() {
  if (state_ == kReadingHeader) return false;
  // The credentials are decoded over their own text, so after a success they must not be decoded
  // again; the stored offset shows that it is done.
  if (userOffset_ >= 0) return true;
  for (const Field& field : fields_) {
    char* value = textAt(field.value);
    if (std::strcmp(header_.text() + field.name, "Authorization") != 0) continue;
    if (std::strncmp(value, kBasic, sizeof kBasic - 1) != 0) continue;
    char* encoded = value + sizeof kBasic - 1;
    if (!isWholeBase64(encoded)) return false;
    const int n = QNFbase64decode(encoded, encoded);
    // A zero byte would end the password early: what follows it would go unchecked.
    if (n < 0 || std::memchr(encoded, '\0', static_cast<size_t>(n)) != nullptr) return false;
    char* colon = std::strchr(encoded, ':');
    if (colon == nullptr) return false;
    *colon = '\0';
    userOffset_ = static_cast<int>(encoded - header_.text());
    // "YTpi" decodes to "a:b": the user starts at the offset of "a" and the password two behind
    // it. The first colon splits, so a password may hold more of them.
    passwordOffset_ = userOffset_ + static_cast<int>(colon - encoded) + 1;
    return true;
  }
  return false;
}

// Compares addresses and does not follow the pointer. Targets are not taken out of targets_, so
// the answer stays true until the request ends.
bool QNThttpRequest::hasPostTarget(const QNThttpPostBase* target) const {
  for (const auto& owned : targets_) {
    if (owned.get() == target) return true;
  }
  return false;
}

bool QNThttpRequest::takeConnection(QNTtcpSocket& socket) {
  return server_ != nullptr && server_->takeConnection(peer_, socket);
}

bool QNThttpRequest::splitAt(int& offset, char c) {
  char* text = header_.text();
  if (offset < 0 || offset > header_.length()) return false;
  char* found = std::strchr(text + offset, c);
  // strchr also finds the closing NUL, so a search for '\0' is refused here. In "a, b" with ','
  // from offset 0, "a" is cut off and offset becomes 3.
  if (found == nullptr || c == '\0') return false;
  *found = '\0';
  int p = static_cast<int>(found - text) + 1;
  p = skipBlanks(p);
  // The cut has been made by now, but offset keeps its old value.
  if (text[p] == '\0') return false;
  offset = p;
  return true;
}
