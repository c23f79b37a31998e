// The command interface of the web pages' scripts under "/cmd/": calls placed and
// ended, phonebook entries added, changed and deleted, the directory server asked for
// groups and devices, the call history cleared. Each request becomes core-link messages
// and a short text answer; a directory query instead hands the browser's connection to
// the variable manager, which writes the answers on it when they arrive. Not the JSON
// state (jsonResponse, Pages.h) and not thread-safe: the select loop owns it.
#pragma once
#include <cstdint>

#include "QNFTlib/http/QNTastrdev.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/text/QNTurlToExtChars.h"

class PageHost;
class QNThttpRequest;
class QNThttpRstring;
class QNTudpClient;
class QNTudpcommMsg;

class HttpCmd {
 public:
  static constexpr int kMessageCapacity = 4000;
  static constexpr int kHeaderRoom = 8;

  explicit HttpCmd(PageHost& host);
  virtual ~HttpCmd();

  // path follows "/cmd". The reply (text/plain), or null when the connection was taken
  // over by a directory query.
  QNThttpRstring* handle(QNThttpRequest& request, const char* path);

  // "true", "yes", "on" and "false", "no", "off", exactly.
  static bool isTrue(const char* text);
  static bool isFalse(const char* text);

 private:
  void call(QNThttpRequest& request, const char* path);
  void peers(QNThttpRequest& request, const char* path);
  void server(QNThttpRequest& request, const char* path);
  // The argument's value URL-decoded (an empty text for a value that does not decode).
  const char* decoded(const char* value);
  void send(QNTudpcommMsg& message, int destination);
  void sendPhonebook();

  PageHost* host_;
  int32_t status_;
  uint8_t replyWanted_ = 1;
  QNTastrdev text_;
  QNTprint out_;
  QNTudpClient* coreClient_ = nullptr;
  QNTurlToExtChars urlDecoder_;
};
