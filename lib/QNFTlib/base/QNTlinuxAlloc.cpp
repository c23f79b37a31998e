/*
 * Keeps the one installed allocator in an atomic pointer, which constructor and destructor change
 * by compare-and-exchange, so of several concurrent constructions one wins.
 */
#include "QNFTlib/base/QNTlinuxAlloc.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<QNTlinuxAlloc*> gInstalled{nullptr};

}  // namespace

QNTlinuxAlloc::QNTlinuxAlloc() {
  QNTlinuxAlloc* none = nullptr;
  gInstalled.compare_exchange_strong(none, this);
}

QNTlinuxAlloc::~QNTlinuxAlloc() {
  QNTlinuxAlloc* self = this;
  // Clears the pointer only if it names this object; destroying an inert one changes nothing.
  gInstalled.compare_exchange_strong(self, nullptr);
}

void* QNTlinuxAlloc::plainAllocate(size_t size) { return std::malloc(size); }

void* QNTlinuxAlloc::plainReallocate(void* pointer, size_t size) {
  return std::realloc(pointer, size);
}

void QNTlinuxAlloc::plainRelease(void* pointer) { std::free(pointer); }

QNTlinuxAlloc* QNTlinuxAlloc::installed() { return gInstalled; }
