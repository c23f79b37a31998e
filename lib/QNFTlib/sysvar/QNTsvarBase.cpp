/*
 * Ties a variable to its manager and handles what the typed classes share: the queueing of changes
 * and the id and type words of an item. The name pointer is kept, not copied, so the text must
 * outlive the variable.
 */
#include "QNFTlib/sysvar/QNTsvarBase.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"

namespace {

const char* nameOrEmpty(const char* name) { return name == nullptr ? "" : name; }

}  // namespace

QNTsvarBase::QNTsvarBase(char type, const char* name) : name_(nameOrEmpty(name)), type_(type) {}

QNTsvarBase::QNTsvarBase(char type, QNTsvarManager* manager, int32_t id, const char* name)
    : name_(nameOrEmpty(name)), id_(id), type_(type) {
  // Runs before the derived class is constructed, so registerVar must not call the pure virtual
  // methods.
  if (manager != nullptr) registerWith(manager, id, name_);
}

int QNTsvarBase::attach(QNTsvarManager* manager, int32_t id, const char* name) {
  if (manager_ != nullptr) return 1;
  id_ = id;
  name_ = nameOrEmpty(name);
  if (manager == nullptr) return 0;
  return registerWith(manager, id, name_);
}

int QNTsvarBase::registerWith(QNTsvarManager* manager, int32_t id, const char* name) {
  manager_ = manager;
  return manager->registerVar(this, id, name);
}

void QNTsvarBase::noteChange() {
  // A variable whose flag is already up is not queued again.
  if (changed_) return;
  changed_ = true;
  if (manager_ != nullptr) manager_->queueChanged(this);
}

bool QNTsvarBase::takeType(QNTudpcommMsg& message, int& code) const {
  uint32_t type = 0;
  if (!message.getU32(type)) {
    code = QNNsvarError::kBadLength;
    return false;
  }
  // The cast to an unsigned byte matches putHeader, so 'l' is compared as 108.
  code = type == static_cast<uint8_t>(type_) ? 0 : QNNsvarError::kTypeMismatch;
  return code == 0;
}

void QNTsvarBase::putHeader(QNTudpcommMsg& message) const {
  message.putI32(id_);
  message.putU32(static_cast<uint8_t>(type_));
}
