// The server half of the call-control log link, the body of the log-server program:
// registers writers and readers, keeps their lines in the store, forwards new lines to
// the readers, sends the store on request and writes it as a gzip file on request.
// Listens on 127.0.0.1 only. Each list holds at most kMaxClients (a new registration
// beyond them drops the oldest), a registration from the port of a listed client takes
// that client's place, and a reader that can no longer be reached (its send fails, or
// the port answers that it is closed) is removed. Not a general file writer: a file
// request names a dump the collectors' dump-target rule admits (QNFdumpTarget.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <termios.h>
#include <vector>

#include "QNFTlib/files/QNFdumpTarget.h"
#include "app/common/tracelog/TelephonyLogLink.h"
#include "app/common/tracelog/TelephonyLogStore.h"

class TelephonyLoggerServer : public TelephonyLogLink {
 public:
  static constexpr int kWaitFailed = -1;
  static constexpr int kReceiveFailed = -4;
  static constexpr int kMaxFileName = 1023;
  static constexpr int kKeyboardSize = 1024;
  static constexpr int kWaitMs = 20000;
  static constexpr size_t kMaxClients = 64;

  struct ClientRecord {
    uint32_t id;
    uint32_t ip;  // host order
    uint16_t port;
  };

  TelephonyLoggerServer();
  ~TelephonyLoggerServer() override;

  // Opens the log port on the loopback address, with the errors of the ports it sends
  // to reported back.
  int openPort(uint16_t port = kServerPort);
  // For the request in the datagram buffer from the sender in the address member:
  // index 0 writer, 1 reader; a new id that no listed client has. 0, or -1 (the OK could
  // not be sent).
  int registerClient(int index);
  bool isKnownClient(uint32_t id) const;
  // 0 ended by key, kWaitFailed, kReceiveFailed.
  int run();
  // One received datagram, as the loop handles it (tests drive the server with it).
  void handleDatagram(const uint8_t* bytes, int length);
  // Gives the standard input its saved settings back.
  void restoreTerminal();
  // The end of the server: the terminal as it was, the client lists emptied, the store's
  // lock destroyed and its ring freed, the socket closed; in that order.
  void tearDown();
  bool terminalSwitched() const { return terminalSaved_; }

  // The real path for a requested file name, or "" when the name is refused (the
  // collectors' dump-target rule: a dump name of the unit in /flash/conf, a new file in
  // /tmp, plain names, no NUL byte).
  static std::string resolveTarget(std::string_view name) { return QNFresolveDumpTarget(name); }

  const TelephonyLogStore& store() const { return store_; }
  const std::vector<ClientRecord>& writers() const { return writers_; }
  const std::vector<ClientRecord>& readers() const { return readers_; }

 private:
  void removeClient();
  void distribute();
  void sendAll(bool asFile);
  void writeFile();
  // name: the file as the client asked for it; target: its real path.
  bool writeGzipOver(const std::string& name, const std::string& target);
  bool handleKeyboard();
  // False when the send failed.
  bool sendReplyTo(int index, const ClientRecord& to, const uint8_t* data, int length);
  // Takes the reports of closed ports off the socket and removes the readers there.
  void dropUnreachable();
  void removeReader(uint32_t ip, uint16_t port);
  const ClientRecord* findReader(uint32_t id) const;

  TelephonyLogStore store_;
  std::vector<ClientRecord> writers_;
  std::vector<ClientRecord> readers_;
  char keyboard_[kKeyboardSize]{};
  int keyboardCount_ = 0;
  termios savedTerminal_{};
  termios workingTerminal_{};
  bool terminalSaved_ = false;
  bool watchStdin_ = true;
};
