// Read access to a block of bytes, whoever owns it: a mapped file (QNTmemfile), a
// view of someone else's memory (QNTmemwrap) or a buffer of its own (QNTmemjunk).
// Every object tells where its bytes are and how many there are; an object without
// bytes has size 0 and, except an open empty file, a null data pointer. Not a stream
// and not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

class QNTmemobase {
 public:
  virtual ~QNTmemobase() = default;
  virtual const uint8_t* data() const = 0;
  virtual uint64_t size() const = 0;
};

// Whether a block of size bytes can exist in this process's address space.
inline bool QNFfitsInAddressSpace(uint64_t size) {
  if constexpr (sizeof(size_t) < sizeof(uint64_t)) return size <= SIZE_MAX;
  return true;
}
