#include "QNFTlib/print/QNTmultiout.h"

#include <thread>

namespace {

// Guards the registry links of every fan-out. Constant-initialised, so it exists before
// any static device is built and after the last one is gone.
constinit std::mutex gRegistryGuard;
constinit QNTmultiout* gRegistryHead = nullptr;

}  // namespace

QNTmultiout::QNTmultiout() { registerSelf(); }

QNTmultiout::QNTmultiout(QNTout* first) {
  registerSelf();
  add(first);
}

QNTmultiout::~QNTmultiout() {
  leaveFanOuts();
  // Leave the registry before the nodes go, so that no walker finds a half-emptied list.
  unregisterSelf();
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  freeNodes();
}

void QNTmultiout::registerSelf() {
  std::lock_guard<std::mutex> guard(gRegistryGuard);
  registryNext_ = gRegistryHead;
  if (gRegistryHead != nullptr) gRegistryHead->registryPrev_ = this;
  gRegistryHead = this;
}

void QNTmultiout::unregisterSelf() {
  std::lock_guard<std::mutex> guard(gRegistryGuard);
  if (registryNext_ != nullptr) registryNext_->registryPrev_ = registryPrev_;
  if (registryPrev_ != nullptr) {
    registryPrev_->registryNext_ = registryNext_;
  } else {
    gRegistryHead = registryNext_;
  }
  registryNext_ = registryPrev_ = nullptr;
}

void QNTmultiout::lockList() { listGuard_.lock(); }
void QNTmultiout::unlockList() { listGuard_.unlock(); }

void QNTmultiout::lock() {
  lockList();
  for (Node* n = sinks_; n != nullptr; n = n->next) n->device->lock();
}

void QNTmultiout::unlock() {
  for (Node* n = sinks_; n != nullptr; n = n->next) n->device->unlock();
  unlockList();
}

int QNTmultiout::putc(int c) {
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  for (Node* n = sinks_; n != nullptr; n = n->next) n->device->putc(c);
  return 1;
}

int QNTmultiout::write(const void* data, int n) {
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  for (Node* node = sinks_; node != nullptr; node = node->next) (void)node->device->write(data, n);
  return 0;
}

int QNTmultiout::puts(const char* text) {
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  for (Node* n = sinks_; n != nullptr; n = n->next) (void)n->device->puts(text);
  return 0;
}

int QNTmultiout::flush(bool sync) {
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  for (Node* n = sinks_; n != nullptr; n = n->next) n->device->flush(sync);
  return 0;
}

void QNTmultiout::add(QNTout* device) {
  if (device == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  for (Node* n = sinks_; n != nullptr; n = n->next) {
    if (n->device == device) return;
  }
  sinks_ = new Node{device, sinks_};
  device->fanOutCount_.fetch_add(1, std::memory_order_acq_rel);
}

void QNTmultiout::remove(QNTout* device) {
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  unlinkFirst(device);
}

void QNTmultiout::removeAll() {
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  freeNodes();
}

bool QNTmultiout::contains(QNTout* device) {
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  for (Node* n = sinks_; n != nullptr; n = n->next) {
    if (n->device == device) return true;
  }
  return false;
}

bool QNTmultiout::isEmpty() {
  std::lock_guard<std::recursive_mutex> guard(listGuard_);
  return sinks_ == nullptr;
}

bool QNTmultiout::unlinkFirst(QNTout* device) {
  for (Node** link = &sinks_; *link != nullptr; link = &(*link)->next) {
    Node* n = *link;
    if (n->device != device) continue;
    *link = n->next;
    delete n;
    device->fanOutCount_.fetch_sub(1, std::memory_order_acq_rel);
    return true;
  }
  return false;
}

void QNTmultiout::freeNodes() {
  while (sinks_ != nullptr) {
    Node* n = sinks_;
    sinks_ = n->next;
    n->device->fanOutCount_.fetch_sub(1, std::memory_order_acq_rel);
    delete n;
  }
}

void QNTmultiout::removeEverywhere(QNTout* device) {
  if (device == nullptr) return;
  // A fan-out whose list guard another thread holds (in the middle of a print statement)
  // is skipped and the walk repeated without the registry lock held, so that thread can
  // still create or drop devices meanwhile. A device sits at most once in each list, so
  // its count says when every fan-out has let it go.
  for (;;) {
    bool skipped = false;
    {
      std::lock_guard<std::mutex> guard(gRegistryGuard);
      for (QNTmultiout* m = gRegistryHead; m != nullptr; m = m->registryNext_) {
        if (device->fanOutCount_.load(std::memory_order_acquire) == 0) return;
        if (!m->listGuard_.try_lock()) {
          skipped = true;
          continue;
        }
        m->unlinkFirst(device);
        m->listGuard_.unlock();
      }
    }
    if (!skipped || device->fanOutCount_.load(std::memory_order_acquire) == 0) return;
    std::this_thread::yield();
  }
}
