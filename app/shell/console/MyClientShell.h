// The shell's end of the core link: a hub client of type Shell in the older select loop.
// The loop only notes that a datagram is waiting (dataReady); the shell's run reads it.
// Commands build their message in the transmit message and send it with sendTx; those
// that expect an answer take it with waitReply, which the loop then never sees.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselectable.h"
#include "app/common/HubClient.h"

class QNTprint;

class MyClientShell : public HubClient, public QNTselectable {
 public:
  // How long a command waits for its answer.
  static constexpr int64_t kReplyTimeoutUs = 2'000'000;

  MyClientShell();

  // Clears dataReady; the socket while connected, else -1.
  int descriptor() override;
  int onReadable() override;
  bool dataReady() const { return dataReady_; }

  // The emptied transmit message.
  QNTudpcommMsg& tx() { return newMsg(); }
  // -1 when the transmit message is empty, else the send result.
  int sendTx(int destination);
  // The payload length of the next data packet (read position at its start), or the
  // receive error (printed as "Receive error code <n>"); -1 after "Login required!"
  // (message 3 from the hub itself).
  int waitReply(QNTprint& out, int64_t timeoutUs);
  // Reads and drops the datagrams that are already waiting.
  void dropPending();

 private:
  bool dataReady_ = false;
  QNTudpcommMsg* tx_;
};
