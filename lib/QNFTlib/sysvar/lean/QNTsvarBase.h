// A variable of the lean family: only its manager and its id (no name, no options,
// no text form). A variable registers with a manager only when it is given one; an
// unregistered variable with an id still encodes its item, which is how one item is
// built for an outgoing message.
//
// Destroying a variable does not take its record out of the manager, so a registered
// variable must live as long as its manager is used.
#pragma once

#include <cstdint>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/lean/QNTsvarManager.h"

namespace lean::tmpl {

template <class Str>
class QNTsvarBase {
 public:
  using Manager = QNTsvarManager<Str>;

  QNTsvarBase() = default;
  QNTsvarBase(Manager* manager, int32_t id) : manager_(manager), id_(id) {
    if (manager_ != nullptr) manager_->add(this, id_);
  }
  QNTsvarBase(const QNTsvarBase&) = delete;
  QNTsvarBase& operator=(const QNTsvarBase&) = delete;
  virtual ~QNTsvarBase() = default;

  // Reads the item from its type letter on (the caller read the id): false when the
  // item is not this variable's.
  virtual bool decode(QNTudpcommMsg& message) = 0;
  // Appends the whole item, id first.
  virtual void encode(QNTudpcommMsg& message) const = 0;

  // Registers once: nothing when the variable has a manager already.
  void attach(Manager* manager, int32_t id) {
    if (manager_ != nullptr) return;
    manager_ = manager;
    id_ = id;
    if (manager_ != nullptr) manager_->add(this, id_);
  }
  void markChanged() {
    if (manager_ != nullptr) manager_->queueChanged(this, id_);
  }

  Manager* manager() const { return manager_; }
  int32_t id() const { return id_; }

 protected:
  void putHeader(QNTudpcommMsg& message, uint32_t letter) const {
    message.putI32(id_).putU32(letter);
  }
  static bool takeType(QNTudpcommMsg& message, uint32_t letter) {
    uint32_t type = 0;
    return message.getU32(type) && type == letter;
  }

 private:
  Manager* manager_ = nullptr;
  int32_t id_ = -1;
};

}  // namespace lean::tmpl
