// A pipe stage that inflates a zlib stream or one gzip member (RFC 1952) with zlib. The
// gzip wrapper is handled here: the header is read as its bytes arrive, however long its
// name, comment or extra field, and the trailer's CRC-32 and length are checked against
// the inflated bytes, so a corrupted stream is refused rather than passed on as good.
// With `forward` cleared the stream is inflated into the output's free space and
// dropped (to measure it). Only one gzip member is read: bytes after it are an error.
#pragma once

#include <cstdint>
#include <zlib.h>

#include "QNFTlib/pipe/QNTpipeProcessor.h"

class QNTzlibInflateProc : public QNTpipeProcessor {
 public:
  enum Mode { kZlib = 0, kGzip = 1 };
  enum State : int32_t {
    kNone = 0,
    kZlibBody = 10,
    kGzipHeader = 20,
    kGzipBody = 21,
    kGzipTrailer = 22,
    kFinished = 30,
  };

  QNTzlibInflateProc();
  ~QNTzlibInflateProc() override;

  // Ends a running stream and starts one of the mode: 0, -7149 unknown mode, -7148
  // zlib's initialisation failed (the state then stays kNone).
  [[nodiscard]] int32_t init(int mode);
  // The bytes produced into out, or a negative code.
  [[nodiscard]] int32_t process(QNTpipeSrc& in, QNTpipeDst& out) override;

  // The caller may clear it after init.
  bool forward = true;

  int32_t state() const { return state_; }
  bool finished() const { return state_ == kFinished; }
  // The gzip trailer's length field (ISIZE, the size modulo 2^32); -1 before the trailer.
  int64_t size() const { return size_; }
  // Every byte inflated since init, counted in 64 bits.
  uint64_t inflated() const { return inflated_; }

 private:
  enum HeaderPart { kFixed, kExtraLength, kExtra, kName, kComment, kHeaderCrc, kDone };

  int32_t readHeader(QNTpipeSrc& in);
  int32_t headerByte(uint8_t c);
  [[nodiscard]] int32_t fixedByte(uint8_t c);
  HeaderPart partAfter(HeaderPart part) const;
  [[nodiscard]] int32_t inflateBody(QNTpipeSrc& in, QNTpipeDst& out);
  [[nodiscard]] int32_t readTrailer(QNTpipeSrc& in);
  void endStream();

  z_stream stream_;
  int32_t state_ = kNone;
  int64_t size_ = -1;
  uint64_t inflated_ = 0;
  uLong crc_ = 0;
  HeaderPart headerPart_ = kFixed;
  int32_t headerCount_ = 0;  // bytes of the current header part seen so far
  uint8_t flags_ = 0;
  uint32_t extraLength_ = 0;
  uint8_t trailer_[8] = {};
  int32_t trailerHave_ = 0;
};
