/*
 * Decodes a PNG from the source's current position, so the caller must have it at the start of the
 * data. decode checks the signature and creates and destroys the libpng structures; in between,
 * readImage sets the conversions and reads the rows straight into the decoder's buffer. libpng
 * fetches its bytes through readBlock. After a failure the size and pixels may already belong to
 * the unfinished picture.
 */
#include "QNFTlib/picture/QNTpicDecPNG.h"

#include <bit>
#include <png.h>

#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicSrcBase.h"

static_assert(std::endian::native == std::endian::little,
              "the pixels arrive as the bytes blue, green, red, 0");

namespace {

constexpr int kSignatureBytes = 4;

// A short read ends the decoding through libpng's error path: libpng never decodes
// bytes that were not filled.
void readBlock(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<QNTpicSrcBase*>(png_get_io_ptr(png));
  if (length > static_cast<png_size_t>(INT32_MAX) ||
      source->read(data, static_cast<int>(length)) != static_cast<int>(length))
    png_error(png, "read past the end of the data");
}

}  // namespace

int QNTpicDecPNG::decode(QNTpicSrcBase& source) {
  unsigned char signature[kSignatureBytes];
  if (source.read(signature, kSignatureBytes) != kSignatureBytes) return QNNpicError::kDataEnded;
  if (png_sig_cmp(signature, 0, kSignatureBytes) != 0) return QNNpicError::kPngNoSignature;

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return QNNpicError::kPngNoReadStruct;
  png_infop info = png_create_info_struct(png);
  png_infop endInfo = info != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || endInfo == nullptr) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return QNNpicError::kPngFailed;
  }
  // libpng must know that these bytes are already consumed, or it would look for them again in
  // what follows.
  png_set_sig_bytes(png, kSignatureBytes);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_read_fn(png, &source, readBlock);
  const int result = readImage(png, info, endInfo);
  png_destroy_read_struct(&png, &info, &endInfo);
  // An error jump skips the clear in readImage, which would leave row pointers behind.
  rows_.clear();
  return result;
}

// Every libpng error comes back here through the jump: nothing in this frame needs
// destroying then.
int QNTpicDecPNG::readImage(void* pngHandle, void* infoHandle, void* endHandle) {
  auto png = static_cast<png_structp>(pngHandle);
  auto info = static_cast<png_infop>(infoHandle);
  auto endInfo = static_cast<png_infop>(endHandle);
  // The jump target must be set before the reading calls below, and is valid only while this
  // function runs.
  if (setjmp(png_jmpbuf(png))) return QNNpicError::kPngFailed;

  png_read_info(png, info);
  // Together these bring every colour type to four bytes per pixel: palettes and small grey depths
  // are unpacked, 16-bit samples and alpha are reduced, and a zero fourth byte is added.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // The row size reflects the conversions only after the update above. A width of 10 must give 40
  // bytes, because the rows are placed exactly w pixels apart.
  if (!sizeAllowed(w, h) || png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4)
    return QNNpicError::kPngFailed;
  uint32_t* pixels = allocate(static_cast<int>(w), static_cast<int>(h));
  if (pixels == nullptr) return QNNpicError::kPngFailed;
  rows_.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    rows_[y] = reinterpret_cast<unsigned char*>(pixels + static_cast<size_t>(y) * w);
  png_read_image(png, rows_.data());
  rows_.clear();
  png_read_end(png, endInfo);
  return 0;
}
