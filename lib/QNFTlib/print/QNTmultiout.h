// The fan-out device: passes everything written to it on to a list of sink devices that
// it borrows (the most recently added receives output first). Not an owner: the sinks
// belong to the caller, and a sink that is destroyed leaves every fan-out by itself.
//
// Devices are created and destroyed on many threads, so the process-wide registry of
// fan-outs and each sink list are guarded by real mutexes. The list guard is held from
// lock() to unlock() (one print statement) and is recursive, so the owner may change its
// list inside a statement.
#pragma once

#include <mutex>

#include "QNFTlib/print/QNTout.h"

class QNTmultiout : public QNTout {
 public:
  QNTmultiout();
  explicit QNTmultiout(QNTout* first);
  ~QNTmultiout() override;
  QNTmultiout(const QNTmultiout&) = delete;
  QNTmultiout& operator=(const QNTmultiout&) = delete;

  // The list guard first, then every sink's lock, in list order; unlock the reverse.
  void lock() override;
  void unlock() override;
  // Forwarded to every sink; 1 (putc) or 0, also without sinks.
  int putc(int c) override;
  int write(const void* data, int n) override;
  int puts(const char* text) override;
  int flush(bool sync) override;
  bool isFull() override { return false; }

  virtual void lockList();
  virtual void unlockList();

  // At the head of the list unless it is already there; a null device is ignored.
  void add(QNTout* device);
  // Unlinks the first node that holds the device.
  void remove(QNTout* device);
  void removeAll();
  bool contains(QNTout* device);
  bool isEmpty();

  // Removes the device from the sink list of every fan-out of the process.
  static void removeEverywhere(QNTout* device);

 private:
  struct Node {
    QNTout* device;
    Node* next;
  };

  void registerSelf();
  void unregisterSelf();
  bool unlinkFirst(QNTout* device);  // list guard held by the caller
  void freeNodes();                  // list guard held by the caller

  Node* sinks_ = nullptr;
  QNTmultiout* registryNext_ = nullptr;
  QNTmultiout* registryPrev_ = nullptr;
  std::recursive_mutex listGuard_;
};
