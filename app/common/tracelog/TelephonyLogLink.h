// The call-control log link: the datagram (u32 client id and u32 sequence, both
// little-endian, a key word, raw payload), its two key-word tables and the members that
// the writer, the server and the reader share (socket, datagram buffer, gzip output).
// Not a transport for anything but log text: no acknowledgement, no resend.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <zlib.h>

#include "platform/base/UniqueFd.h"

class TelephonyLogLink {
 public:
  static constexpr int kDatagramSize = 8192;
  static constexpr int kHeaderSize = 8;
  static constexpr int kPieceSize = 1400;
  static constexpr uint16_t kServerPort = 9111;

  enum Request { kClient = 0, kRequest, kDisc, kMsg, kAll, kFile, kWrfile, kRequestCount };
  enum Reply { kOk = 0, kReject, kLog, kFilePiece, kEfile, kWrfileDone, kFin };
  static constexpr int kReplyCount = kFin;  // the table used when classifying
  static const char* const kRequestWords[kRequestCount];
  static const char* const kReplyWords[kFin + 1];

  // Results of open and copyFile.
  static constexpr int kNoSocket = -1;
  static constexpr int kBindFailed = -2;
  static constexpr int kSourceUnreadable = -1;
  static constexpr int kTargetNotCreated = -2;
  static constexpr int kWriteFailed = -3;

  TelephonyLogLink();
  virtual ~TelephonyLogLink();
  TelephonyLogLink(const TelephonyLogLink&) = delete;
  TelephonyLogLink& operator=(const TelephonyLogLink&) = delete;

  // A new UDP socket bound to bindAddr (host order; any address by default) and
  // localPort (0: any); the previous socket is closed first. 0, kNoSocket, kBindFailed.
  [[nodiscard]] int open(uint16_t localPort, uint32_t bindAddr = INADDR_ANY);
  void closeSocket();
  // The bound address (dotted, at least 16 bytes) and port; getsockname's result.
  int localAddress(char* text, int textSize, uint16_t& port) const;

  void buildRequest(int index, uint32_t clientId) {
    buildRequestWithData(index, clientId, nullptr, 0);
  }
  void buildRequestWithData(int index, uint32_t clientId, const void* data, int length);
  // Builds nothing for kFin; taken receives how many data bytes went in.
  void buildReply(int index, uint32_t clientId, const void* data, int length, int* taken);

  // The index of the first key word that prefixes the bytes after the header, or
  // count when none does (also for a datagram too short to hold header and word).
  static int classify(const uint8_t* bytes, int length, int count, const char* const* table);
  // classify, and keeps the id, sequence and payload (zero-filled buffer) of a known
  // datagram.
  int parseDatagram(const uint8_t* bytes, int length, int count, const char* const* table);
  int parseRequest(const uint8_t* bytes, int length) {
    return parseDatagram(bytes, length, kRequestCount, kRequestWords);
  }
  int parseReply(const uint8_t* bytes, int length) {
    return parseDatagram(bytes, length, kReplyCount, kReplyWords);
  }

  // Never 0; from one generator seeded once per process.
  static uint32_t newClientId();
  [[nodiscard]] static int copyFile(const char* source, const char* target);

  // The reader's side of a file transfer: opens name on the first piece after a
  // request, then appends. 0, or -1 when the file cannot be opened.
  int writeFilePiece(const char* name, const void* data, int length);
  void closeFile();

  int socket() const { return socket_.get(); }
  const sockaddr_in& address() const { return address_; }
  const uint8_t* datagram() const { return buffer_; }
  int length() const { return length_; }
  uint32_t receivedId() const { return receivedId_; }
  uint32_t receivedSequence() const { return receivedSequence_; }
  uint32_t sequence() const { return sequence_; }
  int verbosity() const { return verbosity_; }
  void setVerbosity(int v) { verbosity_ = v; }
  bool daemon() const { return daemon_; }
  void setDaemon(bool d) { daemon_ = d; }
  int fileState() const { return fileState_; }

 protected:
  // Sends the built datagram to to; sendto's result.
  int sendBuilt(const sockaddr_in& to);
  // Receives one datagram into the receive area; its length or -1; the sender goes
  // into the address member.
  int receive(uint8_t* area, int size);
  void build(const char* word, uint32_t clientId, const void* data, int length, int* taken);

  platform::UniqueFd socket_;
  sockaddr_in address_{};
  uint8_t buffer_[kDatagramSize]{};
  uint32_t receivedId_ = 0;
  uint32_t sequence_ = 0;
  uint32_t receivedSequence_ = 0;
  int32_t length_ = 0;
  int32_t verbosity_ = 0;
  gzFile file_ = nullptr;
  bool daemon_ = false;
  int32_t fileState_ = 0;
};
