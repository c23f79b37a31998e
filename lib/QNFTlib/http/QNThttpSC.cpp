/*
 * Carries one HTTP request through a connection: received blocks go into myRequest until it is
 * complete, respond() gets the answer from the server, and sendQueued() sends it and then marks
 * the connection closed. pending_ owns the answer and also marks the transmitting phase, in which
 * further input is dropped. server_ may become null during getResponse(), so it has to be tested
 * again after that call.
 */
#include "QNFTlib/http/QNThttpSC.h"

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/http/QNThttpErrors.h"
#include "QNFTlib/http/QNThttpServer.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/select/QNTselFDSET.h"

QNThttpSC::QNThttpSC(QNThttpServer& server, const QNTsockAddr& peer, QNTprint& log)
    : myRequest(&server, peer),
      server_(&server),
      log_(&log),
      created_(static_cast<uint64_t>(QNFtickUs())),
      requestLog_(server.openRequestLog()) {
  lastActivity_ = server.selectLoop() != nullptr ? server.selectLoop()->now() : 0;
  accepted_ = lastActivity_;
}

QNThttpSC::~QNThttpSC() {
  // The response is destroyed first, so a file response has closed its file before the server
  // hears of the removal.
  pending_.reset();
  if (requestLog_ != nullptr) std::fclose(requestLog_);
  if (server_ != nullptr) server_->removeConnection(this);
}

void QNThttpSC::touch() {
  if (selectLoop() != nullptr) lastActivity_ = selectLoop()->now();
}

void QNThttpSC::logLine(const char* text) {
  *log_ << QNTsetwf(21, ' ') << myRequest.peer() << text << QNmEnd;
}

void QNThttpSC::logError(int code) {
  *log_ << QNTsetwf(21, ' ') << myRequest.peer() << " Error " << code
        << " from myRequest.appendData()" << QNmEnd;
}

void QNThttpSC::onData(const char* data, int length) {
  // Closed to make room for another peer: what it still sends is not served.
  if (isClosed()) return;
  touch();
  if (requestLog_ != nullptr) logMask_.write(requestLog_, data, length);
  if (pending_) {
    logLine(" Error: Data received while transmitting");
    ++droppedBlocks_;
    return;
  }
  const int result = myRequest.appendData(data, length);
  if (result == QNThttpRequest::kReadingHeader || result == QNThttpRequest::kReceivingBody) return;
  if (result == QNThttpRequest::kCompleteNoBody || result == QNThttpRequest::kCompleteWithBody) {
    respond();
    return;
  }
  logError(result);
  markClosed();
}

void QNThttpSC::respond() {
  QNThttpResponse* response = server_ != nullptr ? server_->getResponse(myRequest) : nullptr;
  // Tested before the null response, so that a socket handed over is not logged as a missing
  // answer.
  if (server_ == nullptr) {
    // The socket went to the application inside getResponse.
    delete response;
    return;
  }
  if (response == nullptr) {
    logLine(" Error: Server did not generate a response.");
    return;
  }
  // getResponse() may have queued an answer through send(); the queued one is kept and the second
  // is deleted.
  if (pending_) {
    delete response;
    markClosed();
    return;
  }
  if (!response->hasHeader()) {
    logLine(" Response has no HTTP header");
    delete response;
    markClosed();
    return;
  }
  pending_.reset(response);
  // An answer that fits the socket's buffer leaves at once, without waiting for the
  // loop to report the socket writable; the rest waits for the transmitter.
  if (sendQueued()) enableTransmit();
}

bool QNThttpSC::send(QNThttpResponse* response) {
  if (response != nullptr && !pending_ && response->hasHeader()) {
    pending_.reset(response);
    // Unlike respond(), this leaves the first sendQueued() call to the loop.
    enableTransmit();
    return true;
  }
  if (response != nullptr && !response->hasHeader()) logLine(" Response has no HTTP header");
  closeSoon();
  return false;
}

void QNThttpSC::closeSoon() {
  markClosed();
  // Arming the transmitter brings the loop back here even if the peer sends nothing more; with
  // nothing pending, sendQueued() just marks the connection closed.
  enableTransmit();
}

void QNThttpSC::leaveLoop() {
  QNTselRcv::unregister();
  QNTselXmt::unregister();
}

bool QNThttpSC::sendQueued() {
  if (pending_) {
    ++transmitCalls_;
    touch();
    // Zero keeps the response pending for another call; any other result drops it and closes the
    // connection.
    if (sendQueue(*pending_) == 0) return true;
    pending_.reset();
  }
  markClosed();
  return false;
}
