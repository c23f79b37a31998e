// A System V shared-memory segment shared between processes by key: whichever process
// comes first creates it (mode 0666, since processes outside the system write some
// segments), the others attach to it, and only the creator removes it again. Not a
// lock: the users of a segment keep to their own rules for its contents.
#pragma once

#include <cstdint>

class QNTsharedMem {
 public:
  QNTsharedMem() = default;
  // As open(); a failure shows as a null address.
  QNTsharedMem(int key, uint32_t size);
  ~QNTsharedMem();
  QNTsharedMem(const QNTsharedMem&) = delete;
  QNTsharedMem& operator=(const QNTsharedMem&) = delete;

  // Creates the segment of key exclusively, or attaches the existing one of at least
  // size bytes. 0, kShmZeroSize, kShmNoSegment or kShmAttachFailed.
  [[nodiscard]] int open(int key, uint32_t size);
  // Detaches and, when this object created the segment, removes it. The result of the
  // removal (or of the detach), 0 when nothing was attached.
  int close();

  bool created() const { return created_; }
  int id() const { return id_; }

  void* address = nullptr;  // the attached memory, null when detached
  uint32_t size = 0;        // its size in bytes, 0 when detached

 private:
  int id_ = -1;
  bool created_ = false;
};
