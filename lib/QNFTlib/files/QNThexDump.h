// The hex dump of a memory area through a printer: 16 bytes a line, each line with its
// display address, the bytes in hexadecimal and their printable characters. Not a
// parser of dumps and not for binary output: it writes text.
#pragma once

#include <cstdint>

class QNTprint;

class QNThexDump {
 public:
  QNThexDump(const void* data, uint32_t address) { set(data, address); }

  void set(const void* data, uint32_t address);
  // Prints count bytes (nothing when count < 1) and moves past them, so that a
  // following call continues the dump. The printer ends unsticky with its format reset.
  void print(QNTprint& p, int count, int indent);

 private:
  void printLine(QNTprint& p, int n, int indent);

  const uint8_t* data_ = nullptr;
  int perLine_ = 16;
  uint32_t address_ = 0;
};
