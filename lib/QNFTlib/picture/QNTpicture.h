// A picture that owns its buffer of 32-bit pixels 0x00RRGGBB, packed (stride = width)
// whenever it allocates: copies, adopts, converts from 24-bit RGB, runs processors and
// saves as PNG. Not a decoder of files.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/picture/QNTpicDec.h"
#include "QNFTlib/picture/QNTpicVbase.h"

class QNTpicDecbase;
class QNTpicprocA;
class QNTpicSrcBase;

class QNTpicture : public QNTpicVbase {
 public:
  QNTpicture() = default;
  // Contents not cleared.
  QNTpicture(int width, int height) { create(width, height); }

  // Null (empty picture) for sizes below 1 or when allocation fails.
  uint32_t* create(int width, int height);
  // Within the capacity only; the flag changes nothing.
  bool setSize(int width, int height, bool flag);
  // A packed copy of source (null or empty: the picture becomes empty).
  void assign(const QNTpicCbase* source);
  // Takes ownership of pixels (new[]).
  bool adopt(uint32_t* pixels, int width, int height);
  // Decode a named file (kFileNotFound when it does not open) or a memory block with
  // QNTpicDec of those readers; a decode without pixels leaves an empty picture and
  // still gives 0.
  [[nodiscard]] int loadFile(const char* fileName,
                             QNTpicDec::Readers readers = QNTpicDec::Readers::kPngAndBmp);
  [[nodiscard]] int loadMemory(const void* data, int size,
                               QNTpicDec::Readers readers = QNTpicDec::Readers::kPngAndBmp);
  // 0 when the decoder's pixels became a valid picture, else 1.
  int takeFrom(QNTpicDecbase& decoder);
  // 3-byte pixels R, G, B in this order; a row length below the width counts as 3 x width.
  void fromRGB24(const uint8_t* bytes, int width, int height, int rowLength);
  [[nodiscard]] int transform(QNTpicprocA& processor);
  [[nodiscard]] int savePNG(const char* path, int level);
  using QNTpicVbase::process;

  static const char* errorText(int code, const char* defaultText);
  int capacity() const { return capacity_; }

 private:
  bool reserveFor(int width, int height);
  int load(QNTpicSrcBase& source, QNTpicDec::Readers readers);
  void release();

  int capacity_ = 0;
  std::unique_ptr<uint32_t[]> buffer_;
};
