// The client side of the routing daemon's line protocol: formats every command the unit
// can send, collects commands into BEGIN..EXE batches, assembles received bytes into
// lines and parses reply lines into QNTtlReply records. Not a transport: a subclass
// (QNTtlDriverTCP) sends the texts and fills the receive buffer; the driver logs nothing.
//
// Names are cleaned before they go into quotes: at most 16 characters, and every
// character outside 0x20..0x7E, '"', '<' and '>' becomes '_', so a name can never add
// fields of its own. Not thread-safe: the cleaned name lives in one buffer of the module.
#pragma once

#include <cstdint>

#include "QNFTlib/tessline/QNTtlReply.h"

class QNTtlDriverBase {
 public:
  static constexpr int kBufferSize = 1500;
  static constexpr int kBatchLimit = 1499;
  static constexpr int kBatchSendLimit = 1495;
  static constexpr int kNameMax = 16;

  QNTtlDriverBase();
  QNTtlDriverBase(const QNTtlDriverBase&) = delete;
  QNTtlDriverBase& operator=(const QNTtlDriverBase&) = delete;
  // 0 when every character of the text went out, else kTlNotSent.
  virtual int sendLine(const char* text) = 0;
  virtual ~QNTtlDriverBase();

  // Line access.
  // Takes the next complete line (without its end) into out: its length, 0 when there
  // is none yet, kTlBadArgument, or kTlTooLong when it does not fit (buffer unchanged).
  int nextLine(char* out, int size);
  // Drops the line at the front of the receive buffer up to and including its end;
  // when its end has not arrived, drops everything and the bytes up to the next end
  // that arrive later. For lines that nextLine refuses as too long.
  void dropLine();
  // The free part of the receive buffer and its size; null when the buffer is full.
  char* receiveSpace(int& freeCount);
  int commitReceived(int count);
  int receiveLength() const { return receiveLength_; }
  static int parseLine(QNTtlReply& reply, const char* line);

  // Batching.
  void beginBatch();
  int endBatch();
  void cancelBatch() { batchLength_ = 0; }
  int batchLength() const { return batchLength_; }
  const char* batchText() const { return batch_; }

  // Commands.
  int login(const char* name);
  int queryVersion();
  int setNicAddress(uint32_t address);
  int setSource(int n, const char* name, int stream, int rtpp, int gain);
  int setSource8(int n, const char* name, int stream, int gain);
  int querySources();
  int setDestination(int n, const char* name, int stream, int gain);
  int setDestination8(int n, const char* name, int stream, int gain);
  int setOutputGain(int n, int gain);
  int queryDestinations();
  int querySettings();
  int queryMeters();
  int save();
  int setGpioCounts(int gpi, int gpo);
  int addGpio(bool add);
  int queryGpoConfig();
  int setGpoSource(int port, const char* source, const char* name);
  int setGpoSourceAddr(int port, uint32_t address, int channel, const char* name);
  int setGpoSourceNumber(int port, uint32_t number, const char* name);
  int setPins(const char* kind, int port, uint32_t values, uint32_t mask, int duration);
  int setPin(const char* kind, int port, int index, bool level, int duration);
  int setGpiPins(int port, uint32_t values, uint32_t mask, int duration) {
    return setPins("GPI", port, values, mask, duration);
  }
  int setGpoPins(int port, uint32_t values, uint32_t mask, int duration) {
    return setPins("GPO", port, values, mask, duration);
  }
  int setGpiPin(int port, int index, bool level, int duration) {
    return setPin("GPI", port, index, level, duration);
  }
  int setGpoPin(int port, int index, bool level, int duration) {
    return setPin("GPO", port, index, level, duration);
  }
  int setLevelWatch(const char* kind, int channel, int clipLevel, int clipTime, int lowLevel,
                    int lowTime);
  int setInputLevelWatch(int channel, int clipLevel, int clipTime, int lowLevel, int lowTime) {
    return setLevelWatch("ICH", channel, clipLevel, clipTime, lowLevel, lowTime);
  }
  int setOutputLevelWatch(int channel, int clipLevel, int clipTime, int lowLevel, int lowTime) {
    return setLevelWatch("OCH", channel, clipLevel, clipTime, lowLevel, lowTime);
  }

  // The multicast address of a stream number (0 for stream 0), or kTlBadStream.
  static int streamAddress(int stream, uint32_t& address);
  // The name as it goes into quotes (see above); valid until the next call.
  static const char* cleanName(const char* name);

 protected:
  // Sends the command at once, or appends it to the batch being collected.
  int command(const char* text);
  // Removes count characters from the front of the receive buffer.
  void consume(int count);

 private:
  int sourceCommand(int n, const char* name, int stream, const char* tail);
  int destinationCommand(int n, const char* name, uint32_t address, int channels, int gain);

  char* batch_;
  int32_t batchLength_ = 0;
  char* receive_;
  int32_t receiveLength_ = 0;
  bool discarding_ = false;
};
