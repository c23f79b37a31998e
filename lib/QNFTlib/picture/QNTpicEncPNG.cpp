#include "QNFTlib/picture/QNTpicEncPNG.h"

#include <cstring>
#include <memory>
#include <png.h>

#include "QNFTlib/picture/QNTpicDstBase.h"
#include "QNFTlib/picture/QNTpicErrors.h"

namespace {

struct WriteTarget {
  QNTpicDstBase* destination;
  bool failed;
};

// A destination that does not take a block ends the encoding through libpng's error
// path, so a short file is never reported as success.
void writeBlock(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
  if (target->destination->writeFrom(data, static_cast<int>(length)) == 0) {
    target->failed = true;
    png_error(png, "write failed");
  }
}

// libpng's own handlers print to stderr; the encoder reports through its result.
[[noreturn]] void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

int QNTpicEncPNG::writeImage(void* pngHandle, void* infoHandle, unsigned char* rowBuffer) {
  auto png = static_cast<png_structp>(pngHandle);
  auto info = static_cast<png_infop>(infoHandle);
  if (level_ < 0) level_ = 0;
  if (level_ > 9) level_ = 9;
  png_set_compression_level(png, level_);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_bgr(png);
  png_write_info(png, info);
  png_set_packing(png);
  for (int y = 0; y < height_; ++y) {
    const uint32_t* source = pixels_ + static_cast<size_t>(y) * static_cast<size_t>(stride_);
    png_bytep out = rowBuffer;
    // The pixel's low three bytes in memory order are blue, green, red; png_set_bgr
    // turns them into the file's red, green, blue.
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = source[x];
      *out++ = static_cast<png_byte>(p & 0xFF);
      *out++ = static_cast<png_byte>((p >> 8) & 0xFF);
      *out++ = static_cast<png_byte>((p >> 16) & 0xFF);
    }
    png_write_row(png, rowBuffer);
  }
  png_write_end(png, nullptr);
  return 0;
}

int QNTpicEncPNG::encode(QNTpicDstBase& destination) {
  if (pixels_ == nullptr || width_ < 1 || height_ < 1) return QNNpicError::kNothingToEncode;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, ignoreWarning);
  if (png == nullptr) return QNNpicError::kPngNoWriteStruct;
  WriteTarget target{&destination, false};
  png_set_write_fn(png, &target, writeBlock, nullptr);
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return QNNpicError::kPngFailed;
  }
  // Owned outside the part that libpng may leave by its long jump.
  std::unique_ptr<png_byte[]> row(new png_byte[static_cast<size_t>(width_) * 4]);
  volatile int result = QNNpicError::kPngFailed;
  if (setjmp(png_jmpbuf(png)) == 0) result = writeImage(png, info, row.get());
  png_destroy_write_struct(&png, &info);
  if (target.failed) return QNNpicError::kFileWriteError;
  return result;
}
