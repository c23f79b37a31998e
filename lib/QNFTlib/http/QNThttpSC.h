// One connection of the HTTP server: parses exactly one request, asks the server for
// its response, sends it and closes. No keep-alive and no HTTP error answers of its own:
// a request that cannot be parsed is logged and the connection closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "QNFTlib/http/QNThttpLogMask.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpResponse.h"
#include "QNFTlib/net/QNTtcpClient.h"

class QNThttpServer;
class QNTprint;

class QNThttpSC : public QNTtcpClient {
 public:
  QNThttpSC(QNThttpServer& server, const QNTsockAddr& peer, QNTprint& log);
  ~QNThttpSC() override;

  void onData(const char* data, int length) override;
  bool sendQueued() override;

  // Takes the response when none is pending and it has a header; else marks the
  // connection to close and returns false (the response stays the caller's).
  bool send(QNThttpResponse* response);
  // Closes at the next loop step.
  void closeSoon();
  // The server is going, or gave the socket away: no more calls back to it.
  void detachFromServer() { server_ = nullptr; }
  void leaveLoop();

  QNThttpRequest myRequest;
  bool hasPending() const { return pending_ != nullptr; }
  int transmitCalls() const { return transmitCalls_; }
  int droppedBlocks() const { return droppedBlocks_; }
  uint64_t created() const { return created_; }
  // On the loop's clock: the last block received or sent, and the accept.
  int64_t lastActivity() const { return lastActivity_; }
  int64_t accepted() const { return accepted_; }

 private:
  void respond();
  void logLine(const char* text);
  void logError(int code);
  void touch();

  QNThttpServer* server_;
  std::unique_ptr<QNThttpResponse> pending_;
  int transmitCalls_ = 0;
  int droppedBlocks_ = 0;
  QNTprint* log_;
  uint64_t created_;
  std::FILE* requestLog_ = nullptr;
  QNThttpLogMask logMask_;
  int64_t lastActivity_ = 0;
  int64_t accepted_ = 0;
};
