// The copy-on-write half of the containers: a pointer to a reference-counted
// representation (a struct with an int32 `refs`, 1 when private) that copies of the
// container share. Copying adds a reference, destruction drops one and deletes the
// representation with the last. Splitting a shared representation is the container's
// own business (adopt). Counts are plain integers: one thread at a time.
#pragma once

template <class Rep>
class QNTrepHandle {
 protected:
  QNTrepHandle() : rep_(new Rep) {}
  QNTrepHandle(const QNTrepHandle& other) : rep_(other.rep_) { ++rep_->refs; }
  QNTrepHandle& operator=(const QNTrepHandle& other) {
    ++other.rep_->refs;  // first, so that assigning a container to itself is harmless
    drop();
    rep_ = other.rep_;
    return *this;
  }
  ~QNTrepHandle() { drop(); }

  bool shared() const { return rep_->refs > 1; }

  // Leaves the shared representation to the other owners and takes a private one.
  void adopt(Rep* own) {
    --rep_->refs;
    rep_ = own;
  }

  Rep* rep_;

 private:
  void drop() {
    if (--rep_->refs == 0) delete rep_;
  }
};
