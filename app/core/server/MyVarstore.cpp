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
