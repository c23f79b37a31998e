// The web server of the web process: listens on the port of HTTPPORT and, for now,
// answers every request with a short "not found" page and closes. It carries the stop
// flag that /stop raises and the pointers to the process's other objects that the
// request handlers use. Not the request dispatch (which replaces onRequest), and not
// thread-safe: the select loop's thread owns it.
#pragma once
#include <cstdint>

#include "QNFTlib/net/QNTtcpServer.h"

class HVmanager;
class IPClogger;
class MyHtmlClient;
class QNTvknFlashLayout;

class ORVANEserver : public QNTtcpServer {
 public:
  static constexpr int kBacklog = 5;
  static constexpr int kDualStack = 3;
  // The answer to every request until the pages exist.
  static constexpr const char* kNotFound =
      "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n"
      "Connection: close\r\n\r\nNot found\n";

  ORVANEserver(HVmanager& vars, IPClogger& log) : vars_(&vars), log_(&log) {}
  QNTtcpClient* createConnection(const QNTsockAddr& peer) override;
  // A configuration file that storage prepared (message 172); kept for the download.
  void configReady(const char* file, uint32_t operation);

  bool stopRequested() const { return stop_; }
  void requestStop() { stop_ = true; }
  void setClient(MyHtmlClient* client) { htmlClient_ = client; }
  void setFlashLayout(QNTvknFlashLayout* layout) { flashLayout_ = layout; }
  void setMeterBlock(const void* block) { meterBlock_ = block; }
  HVmanager* vars() const { return vars_; }
  IPClogger* log() const { return log_; }

 private:
  HVmanager* vars_;
  IPClogger* log_;
  MyHtmlClient* htmlClient_ = nullptr;
  QNTvknFlashLayout* flashLayout_ = nullptr;
  const void* meterBlock_ = nullptr;
  bool stop_ = false;
};
