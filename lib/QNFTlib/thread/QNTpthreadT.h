// A QNTpthreadBase whose body is a member function of another object, so that a class
// can embed its thread as a member instead of deriving from the thread. Not a pool:
// one object, one thread at a time.
#pragma once

#include "QNFTlib/thread/QNTpthreadBase.h"

template <class T>
class QNTpthreadT : public QNTpthreadBase {
 public:
  using Body = void (T::*)();

  // Destroying it cancels a thread that still runs (QNTpthreadBase), so an owner keeps
  // it as its last member: the thread goes before the members its body uses.
  explicit QNTpthreadT(const char* name = nullptr) : QNTpthreadBase(name) {}

  // The object and member that the next run() calls.
  void point(T* object, Body body) {
    object_ = object;
    body_ = body;
  }
  // The thread was started and has not ended yet.
  bool active() const { return handle() != 0 && !isFinished(); }

 protected:
  void body() override {
    if (object_ != nullptr && body_ != nullptr) (object_->*body_)();
  }

 private:
  T* object_ = nullptr;
  Body body_ = nullptr;
};
