/*
 * Sends 32-bit words through a pipe as four bytes, lowest first, and reassembles them on the
 * reading side.
 */
#include "QNFTlib/thread/QNTptpipe.h"

#include <unistd.h>

#include "QNFTlib/thread/QNTpipeEnds.h"

int QNTptpipe::open() { return QNFpipeOpen(fd_); }

void QNTptpipe::close() { QNFpipeClose(fd_); }

int QNTptpipe::put(uint32_t word) {
  uint8_t bytes[4];
  // 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
  return static_cast<int>(::write(fd_[1], bytes, sizeof bytes));
}

uint32_t QNTptpipe::get() {
  uint8_t bytes[4];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::read(fd_[0], bytes + got, sizeof bytes - got);
    // A word of 0 looks the same to the caller as this failure.
    if (n <= 0) return 0;
    got += static_cast<size_t>(n);
  }
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
