// The incremental parser of one HTTP/1.0 request as it arrives on a server connection:
// cuts the header out of the byte stream, parses the request line, the header fields,
// the query arguments, the Content-Type and, on demand, the basic credentials, and hands
// a POST body part by part to the upload targets that the server creates. Serves one
// request only (no reset): it lives and dies with its connection. Every text it gives
// points into its own buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QNFTlib/http/QNThttpLimits.h"
#include "QNFTlib/http/QNThttpPartHeader.h"
#include "QNFTlib/http/QNThttpPostBase.h"
#include "QNFTlib/http/QNThttpSearchBuf.h"
#include "QNFTlib/net/QNTsockAddr.h"

class QNThttpPostMem;
class QNThttpServer;
class QNTtcpSocket;

class QNThttpRequest {
 public:
  static constexpr int kReadingHeader = 0;
  static constexpr int kCompleteNoBody = 1;
  static constexpr int kReceivingBody = 2;
  static constexpr int kCompleteWithBody = 3;
  static constexpr int kFailed = 4;
  static constexpr int kMethodGet = 1;
  static constexpr int kMethodPost = 2;
  static constexpr int kMaxArguments = 100;
  static constexpr int kFormMime = 14;   // MIME index of application/x-www-form-urlencoded
  static constexpr int kMultipart = 15;  // MIME index of multipart/form-data
  static constexpr int kNoMime = 16;

  struct Argument {
    const char* name;
    const char* value;
  };

  // server may be null for a request whose body needs no targets; the request parses
  // by the server's limits (the web build's without a server).
  QNThttpRequest(QNThttpServer* server, const QNTsockAddr& peer);
  QNThttpRequest(const QNThttpRequest&) = delete;
  QNThttpRequest& operator=(const QNThttpRequest&) = delete;
  ~QNThttpRequest();

  // The new state (0..3), kFailed when called after the end, or a negative error
  // (the state is then kFailed).
  [[nodiscard]] int appendData(const char* data, int length);

  int state() const { return state_; }
  bool isComplete() const { return state_ == kCompleteNoBody || state_ == kCompleteWithBody; }
  int method() const { return method_; }
  const char* methodText() const { return at(methodOffset_); }
  // The request target without its query; null before the header is complete.
  const char* url() const;
  const char* protocol() const { return at(protocolOffset_); }
  const QNTsockAddr& peer() const { return peer_; }

  // First field named exactly name; null before the header is complete or when absent.
  const char* headerValue(const char* name) const;
  // Offset of that field's value in the header text, -1 when absent.
  int findHeader(const char* name) const;
  // Field n's name (value in value), null out of range.
  const char* header(int n, const char** value) const;
  int headerCount() const { return static_cast<int>(fields_.size()); }

  const char* contentTypeText() const { return at(contentTypeOffset_); }
  int contentType() const { return contentType_; }
  int64_t contentLength() const { return contentLength_; }
  // "\r\n--" and the boundary parameter, null without one.
  const char* boundary() const { return boundary_.empty() ? nullptr : boundary_.c_str(); }

  Argument argument(int n) const;
  int argumentCount() const { return static_cast<int>(arguments_.size()); }
  const char* argValue(const char* name) const;
  // Sets each entry's value to argValue(its name), up to the entry with a null name.
  void argValues(Argument* table) const;

  // The Basic credentials of the header: true when they are whole base64 groups that
  // decode to user, colon and password with no zero byte.
  bool parseAuthorization();
  const char* user() const { return at(userOffset_); }
  const char* password() const { return at(passwordOffset_); }

  bool hasPostTarget(const QNThttpPostBase* target) const;
  // The header of the part for which getPostTarget is asked.
  const QNThttpPartHeader& partHeader() const { return partHeader_; }
  // With a single-part build: the length of the part's data, known once its header is.
  int64_t partDataLength() const { return partDataLength_; }
  // The url-encoded form body that a build with formInBuffer collects; null otherwise.
  const QNThttpPostMem* formBody() const { return formBody_; }
  const QNThttpLimits& limits() const { return *limits_; }
  // Hands this request's connection socket to the caller (QNThttpServer::takeConnection).
  bool takeConnection(QNTtcpSocket& socket);

  // From offset, finds c (false at the end of the text), cuts it and skips the blanks
  // behind it (false when the text ends there); offset moves behind them.
  bool splitAt(int& offset, char c);

 private:
  struct Field {
    int name;
    int value;
  };

  int fail(int code);
  [[nodiscard]] int onHeaderComplete(QNThttpBlock& block);
  [[nodiscard]] int receiveBody(QNThttpBlock& block);
  [[nodiscard]] int parseHeader();
  [[nodiscard]] int parseRequestLine(int& p);
  [[nodiscard]] int parseFields(int p);
  [[nodiscard]] int parseQuery();
  [[nodiscard]] int parseContent();
  [[nodiscard]] int addTarget();
  [[nodiscard]] int addSinglePart(int part);
  const QNThttpCodes& codes() const { return limits_->codes; }
  const char* at(int offset) const { return offset >= 0 ? header_.text() + offset : nullptr; }
  char* textAt(int offset) { return header_.text() + offset; }
  int skipBlanks(int p) const;

  QNThttpSearchBuf header_;
  int state_ = kReadingHeader;
  QNThttpServer* server_;
  const QNThttpLimits* limits_;
  QNTsockAddr peer_;
  int contentType_ = kNoMime;
  int methodOffset_ = -1;
  int urlOffset_ = -1;
  int protocolOffset_ = -1;
  std::vector<Field> fields_;
  int method_ = 0;
  int64_t contentLength_ = 0;
  int64_t bodyReceived_ = 0;
  int contentTypeOffset_ = -1;
  int userOffset_ = -1;
  int passwordOffset_ = -1;
  std::vector<Field> arguments_;
  QNThttpPartHeader partHeader_;
  QNThttpPostBase* currentTarget_ = nullptr;
  std::vector<std::unique_ptr<QNThttpPostBase>> targets_;
  std::string boundary_;
  int64_t partDataLength_ = -1;
  const QNThttpPostMem* formBody_ = nullptr;
};
