/*
 * Keeps three things in step: buffer_, its capacity_ in pixels and the view published by set.
 * Creating, adopting and decoding first empty the picture, so a failure leaves no old pixels
 * behind. assign and fromRGB24 go through reserveFor instead, which reuses the buffer where it
 * can. transform lends the buffer to a processor and takes over a replacement, while savePNG only
 * reads the view.
 */
#include "QNFTlib/picture/QNTpicture.h"

#include <climits>
#include <cstring>
#include <new>

#include "QNFTlib/picture/QNTpicDec.h"
#include "QNFTlib/picture/QNTpicDstFilnam.h"
#include "QNFTlib/picture/QNTpicEncPNG.h"
#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicSrcFilnam.h"
#include "QNFTlib/picture/QNTpicSrcMem.h"
#include "QNFTlib/picture/QNTpicprocA.h"

namespace {

struct ErrorText {
  int code;
  const char* text;
};
constexpr ErrorText kErrorTexts[] = {{0, "No error"},
                                     {-6684, "Too many multipic rows"},
                                     {-6685, "Too many multipic columns"},
                                     {-6686, "Resize error"},
                                     {-6687, "Cannot scale up picture"},
                                     {-6688, "Unsupported file format"},
                                     {-6689, "File write error"},
                                     {-6690, "No an .ITC file"},
                                     {-6691, "Cannot create file"},
                                     {-6692, "No picture present"},
                                     {-6693, "Picture not found in storage"},
                                     {-6694, "Unsupported file format"},
                                     {-6695, "File read error"},
                                     {-6696, "Unexpected end-of-file"},
                                     {-6697, "Picture already in storage"},
                                     {-6698, "Bad function parameter"},
                                     {-6699, "File not found"}};

// Also keeps the pixel count within int, the type of capacity_: 65536 x 32768 would be 2147483648,
// one too many, and is refused.
bool validSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= INT_MAX / height;
}

}  // namespace

// The view is reset as well, since it would otherwise still point at the freed pixels.
void QNTpicture::release() {
  buffer_.reset();
  capacity_ = 0;
  set(nullptr, 0, 0, 0);
}

uint32_t* QNTpicture::create(int width, int height) {
  release();
  if (!validSize(width, height)) return nullptr;
  // nothrow makes a lack of memory show as a null pointer and an empty picture instead of an
  // exception.
  buffer_.reset(new (std::nothrow)
                    uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  if (!buffer_) return nullptr;
  capacity_ = width * height;
  set(buffer_.get(), width, height, width);
  return buffer_.get();
}

bool QNTpicture::setSize(int width, int height, bool) {
  // Only the view changes: pixels are not rearranged, so a new width cuts the same buffer into
  // other rows. validSize comes first so that the product cannot overflow.
  if (!validSize(width, height) || width * height > capacity_) return false;
  return set(buffer_.get(), width, height, width);
}

// The buffer is reused while the new size fits the current view.
bool QNTpicture::reserveFor(int width, int height) {
  const int64_t count = static_cast<int64_t>(width) * height;
  // The view counts here, not capacity_: a 10 x 10 buffer viewed as 5 x 5 is replaced when 6 x 6
  // is asked for.
  if (buffer_ && count <= static_cast<int64_t>(this->width()) * this->height()) return true;
  std::unique_ptr<uint32_t[]> grown(new (std::nothrow) uint32_t[static_cast<size_t>(count)]);
  if (!grown) return false;
  // Callers must call set afterwards, as the view still refers to the buffer freed here.
  buffer_ = std::move(grown);
  capacity_ = static_cast<int>(count);
  return true;
}

void QNTpicture::assign(const QNTpicCbase* source) {
  if (source == nullptr || source->isEmpty() || source == this) {
    if (source != this) release();
    return;
  }
  const int w = source->width();
  const int h = source->height();
  if (!reserveFor(w, h)) {
    release();
    return;
  }
  if (source->stride() == w) {
    // memmove, not memcpy, since source may be a view into this same buffer.
    std::memmove(buffer_.get(), source->pixels(),
                 static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint32_t));
  } else {
    // Top down matters when source is a part of this picture: each packed row ends at or before
    // the start of the next source row, so no unread row is overwritten.
    for (int y = 0; y < h; ++y)
      std::memmove(
          buffer_.get() + static_cast<size_t>(y) * static_cast<size_t>(w),
          source->pixels() + static_cast<size_t>(y) * static_cast<size_t>(source->stride()),
          static_cast<size_t>(w) * sizeof(uint32_t));
  }
  set(buffer_.get(), w, h, w);
}

bool QNTpicture::adopt(uint32_t* pixels, int width, int height) {
  // Frees the present buffer first, so pixels must not be this picture's own.
  release();
  if (pixels == nullptr || !validSize(width, height)) {
    // Ownership passes even on failure, so the caller must not delete the pixels in either case.
    delete[] pixels;
    return false;
  }
  buffer_.reset(pixels);
  capacity_ = width * height;
  return set(buffer_.get(), width, height, width);
}

int QNTpicture::takeFrom(QNTpicDecbase& decoder) {
  release();
  const int w = decoder.width();
  const int h = decoder.height();
  const int capacity = decoder.capacity();
  uint32_t* pixels = decoder.takePixels();
  // Owned before the checks, so that release frees the pixels if the size turns out not to fit
  // them.
  buffer_.reset(pixels);
  capacity_ = capacity;
  if (pixels == nullptr || !validSize(w, h) || w * h > capacity) {
    release();
    return 1;
  }
  set(buffer_.get(), w, h, w);
  return 0;
}

int QNTpicture::load(QNTpicSrcBase& source, QNTpicDec::Readers readers) {
  QNTpicDec decoder(readers);
  const int result = decoder.decode(source);
  if (result != 0) return result;
  takeFrom(decoder);
  return 0;
}

int QNTpicture::loadFile(const char* fileName, QNTpicDec::Readers readers) {
  release();
  QNTpicSrcFilnam source(fileName);
  if (!source.isOpen()) return QNNpicError::kFileNotFound;
  return load(source, readers);
}

int QNTpicture::loadMemory(const void* data, int size, QNTpicDec::Readers readers) {
  release();
  QNTpicSrcMem source(data, size);
  return load(source, readers);
}

void QNTpicture::fromRGB24(const uint8_t* bytes, int width, int height, int rowLength) {
  // The limit on the width keeps 3 * width within int when the row length is derived below.
  if (bytes == nullptr || !validSize(width, height) || width > INT_MAX / 3 ||
      !reserveFor(width, height)) {
    release();
    return;
  }
  // Otherwise the row length is the byte step between rows, which allows padding: 2 pixels padded
  // to 8 bytes put row 1 at byte 8, while a length of 0 gives a step of 6.
  if (rowLength < width) rowLength = 3 * width;
  uint32_t* out = buffer_.get();
  for (int y = 0; y < height; ++y) {
    // Byte by byte, so the last group never reads past the source.
    const uint8_t* row = bytes + static_cast<size_t>(y) * static_cast<size_t>(rowLength);
    for (int x = 0; x < width; ++x, row += 3)
      *out++ =
          (static_cast<uint32_t>(row[0]) << 16) | (static_cast<uint32_t>(row[1]) << 8) | row[2];
  }
  set(buffer_.get(), width, height, width);
}

int QNTpicture::transform(QNTpicprocA& processor) {
  if (isEmpty()) return QNNpicError::kNoPicture;
  // The record carries no stride, so a processor has to take the rows as packed.
  QNTpicprocA::Record record{buffer_.get(), width(), height()};
  const int result = processor.process(record);
  if (result != 0) return result;
  // A changed pointer means a replacement: reset frees the old buffer, so the processor must not
  // have done so. After an in-place reduction capacity_ stays, as the allocation is still the old
  // one.
  if (record.buffer != buffer_.get()) {
    buffer_.reset(record.buffer);
    capacity_ = validSize(record.width, record.height) ? record.width * record.height : 0;
  }
  set(buffer_.get(), record.width, record.height, record.width);
  return 0;
}

int QNTpicture::savePNG(const char* path, int level) {
  QNTpicDstFilnam file(path);
  if (!file.isOpen()) return QNNpicError::kCannotCreateFile;
  QNTpicEncPNG encoder(level);
  encoder.setPicture(pixels(), width(), height(), stride());
  const int result = encoder.encode(file);
  const bool closed = file.close();
  // A failed close counts as a write error, but an error from the encoder takes precedence.
  return (result == 0 && !closed) ? QNNpicError::kFileWriteError : result;
}

// Searches the table in order; codes without an entry, such as -6643, give defaultText.
const char* QNTpicture::errorText(int code, const char* defaultText) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return defaultText;
}
