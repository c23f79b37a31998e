// A byte source with a position and a size (files, memory). Positions and sizes are
// 64-bit so that files beyond 2 GiB keep their true figures. Not for sources that
// only stream (consoles, sockets): those stay plain QNTin.
#pragma once

#include <cstdint>

#include "QNFTlib/files/QNTin.h"

class QNTinStream : public QNTin {
 public:
  virtual int64_t tell() = 0;
  virtual int seek(int64_t pos) = 0;
  virtual int seekRelative(int64_t offset) { return seek(tell() + offset); }
  virtual int64_t size() = 0;
  virtual bool atEnd() { return tell() >= size(); }
};
