// A process-wide allocator object: the first one constructed becomes the installed
// allocator of the process (any further one stays inert until destroyed), and its
// virtual operations are where a derived class would trace or account allocations.
//
// This system library offers no allocation hooks, so nothing routes the process's
// malloc, realloc and free through the installed object: installing one has no effect
// on other code. Its own operations pass the calls to the system allocator unchanged.
// No process of the unit installs one.
#pragma once

#include <cstddef>

class QNTlinuxAlloc {
 public:
  QNTlinuxAlloc();
  virtual ~QNTlinuxAlloc();
  QNTlinuxAlloc(const QNTlinuxAlloc&) = delete;
  QNTlinuxAlloc& operator=(const QNTlinuxAlloc&) = delete;

  virtual void* allocate(size_t size) { return plainAllocate(size); }
  virtual void* reallocate(void* pointer, size_t size) { return plainReallocate(pointer, size); }
  virtual void release(void* pointer) { plainRelease(pointer); }

  // The system allocator's own operations, for derived classes that pass calls on.
  static void* plainAllocate(size_t size);
  static void* plainReallocate(void* pointer, size_t size);
  static void plainRelease(void* pointer);

  // The installed allocator, null while none is.
  static QNTlinuxAlloc* installed();
  bool isInstalled() const { return installed() == this; }
};
