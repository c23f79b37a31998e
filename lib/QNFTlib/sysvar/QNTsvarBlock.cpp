/*
 * Holds a block variable's bytes in an array whose length is fixed at construction. Both
 * constructors fill it through storageFor, and set and setByte call noteChange only when a stored
 * byte really differs.
 */
#include "QNFTlib/sysvar/QNTsvarBlock.h"

#include <cstring>

namespace {

std::unique_ptr<uint8_t[]> storageFor(const uint8_t* initial, int32_t size) {
  // A negative size becomes 0 here just as in the base constructor, so the array length and size()
  // agree.
  const size_t n = size < 0 ? 0 : static_cast<size_t>(size);
  auto data = std::make_unique<uint8_t[]>(n);  // zeroed
  if (initial != nullptr && n > 0) std::memcpy(data.get(), initial, n);
  return data;
}

}  // namespace

QNTsvarBlock::QNTsvarBlock(const uint8_t* initial, int32_t size, int32_t id, const char* name)
    : QNTsvarfBlock(size, nullptr, id, name), data_(storageFor(initial, size)) {}

QNTsvarBlock::QNTsvarBlock(QNTsvarManager* manager, int32_t id, int32_t size, const char* name,
                           const uint8_t* initial)
    : QNTsvarfBlock(size, manager, id, name), data_(storageFor(initial, size)) {}

int QNTsvarBlock::set(const uint8_t* bytes) {
  const size_t n = static_cast<size_t>(size());
  if (bytes == nullptr || n == 0 || std::memcmp(bytes, data_.get(), n) == 0) return 0;
  // memmove, because bytes may point into the stored block itself.
  std::memmove(data_.get(), bytes, n);
  noteChange();
  return 0;
}

int QNTsvarBlock::setByte(int index, uint32_t value) {
  if (value > 255 || index < 0 || index >= size()) return 0;
  if (data_[index] == value) return 1;
  data_[index] = static_cast<uint8_t>(value);
  noteChange();
  return 1;
}
