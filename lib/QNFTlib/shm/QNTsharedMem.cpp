#include "QNFTlib/shm/QNTsharedMem.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include "QNFTlib/shm/QNTshmErrors.h"

namespace {
constexpr int kMode = 0666;
}  // namespace

QNTsharedMem::QNTsharedMem(int key, uint32_t bytes) {
  // The caller asks isOpen() whether the segment is there.
  if (bytes != 0) (void)open(key, bytes);
}

QNTsharedMem::~QNTsharedMem() { close(); }

int QNTsharedMem::open(int key, uint32_t bytes) {
  close();
  if (bytes == 0) return kShmZeroSize;
  bool made = true;
  int id = shmget(key, bytes, IPC_CREAT | IPC_EXCL | kMode);
  if (id < 0) {
    made = false;
    id = shmget(key, bytes, kMode);
    if (id < 0) return kShmNoSegment;
  }
  void* mem = shmat(id, nullptr, 0);
  if (mem == reinterpret_cast<void*>(-1)) {
    // A segment made just now and not attachable would otherwise stay in the system
    // with nobody left to remove it.
    if (made) shmctl(id, IPC_RMID, nullptr);
    return kShmAttachFailed;
  }
  id_ = id;
  address = mem;
  size = bytes;
  created_ = made;
  return 0;
}

int QNTsharedMem::close() {
  if (address == nullptr) return 0;
  int result = shmdt(address);
  if (created_) result = shmctl(id_, IPC_RMID, nullptr);
  address = nullptr;
  size = 0;
  created_ = false;
  id_ = -1;
  return result;
}
