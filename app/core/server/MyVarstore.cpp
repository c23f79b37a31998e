#include "MyVarstore.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "QNFTlib/sysvar/QNTsvarUlong.h"

MyVarstore::MyVarstore() = default;

bool MyVarstore::applyUpdate(QNTudpcommMsg& msg, bool fromStorage) {
  if (!loaded_ && !fromStorage) return false;
  int32_t badId = -1;
  decode(msg, badId, false, nullptr);
  loaded_ = true;
  return true;
}

QNTastr MyVarstore::password() {
  QNTastr value;
  if (findById(kPasswd) == nullptr || getString(kPasswd, value) != 0) return QNTastr();
  return value;
}

int64_t MyVarstore::number(int32_t id, int64_t dflt) {
  const QNTsvarBase* variable = findById(id);
  if (variable == nullptr) return dflt;
  if (variable->type() == QNTsvarBase::kTypeSigned) {
    int32_t value = 0;
    return getSlong(id, value) == 0 ? value : dflt;
  }
  uint32_t value = 0;
  return variable->type() == QNTsvarBase::kTypeUnsigned && getUlong(id, value) == 0 ? value : dflt;
}

void MyVarstore::applyNewName(const QNTastr& name, QNTudpcommMsg& msg) {
  QNTsvarBase* variable = findById(kDevName);
  if (variable == nullptr) {
    variable = variables_.emplace_back(makeVariable(kDevName, QNTsvarBase::kTypeString)).get();
    add(variable, kDevName, "");
  }
  if (variable->type() == QNTsvarBase::kTypeString) static_cast<QNTsvarString*>(variable)->set(name);
  msg.setLength(0);
  msg.putU32(15);
  encodeOne(kDevName, msg);
  clearChanged();
}

std::unique_ptr<QNTsvarBase> MyVarstore::makeVariable(int32_t id, uint32_t type) {
  switch (type) {
    case QNTsvarBase::kTypeString: return std::make_unique<QNTsvarString>(id, "");
    case QNTsvarBase::kTypeSigned: return std::make_unique<QNTsvarSlong>(id, "");
    case QNTsvarBase::kTypeUnsigned: return std::make_unique<QNTsvarUlong>(id, "");
    default: return nullptr;
  }
}

// A variable the store has not seen is created from its first item, so that the set
// storage sends defines what the hub keeps. Blocks carry no size of their own and are
// skipped.
int MyVarstore::onUnknownVariable(int32_t id, QNTudpcommMsg& message) {
  uint32_t type = 0;
  if (id < 0 || !message.getU32(type)) return 0;
  message.skip(-4);
  std::unique_ptr<QNTsvarBase> variable = makeVariable(id, type);
  if (variable == nullptr || add(variable.get(), id, "") != 1) return 0;
  QNTsvarBase& added = *variables_.emplace_back(std::move(variable));
  return added.decode(message) < 0 ? -1 : 1;
}
