/*
 * Builds one variable for each id of the table and gives typed access to some of them. The
 * constructor places the six validated variables first, then fills the slots still empty with
 * plain ones and attaches them all to this manager. variables_ owns the objects and is not changed
 * afterwards, so the raw pointers to the six stay valid as long as the store.
 */
#include "MyVarstore.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarBlockN.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "QNFTlib/sysvar/QNTsvarUlong.h"
#include "app/common/MessageCodes.h"

namespace {

constexpr int32_t kBlockSize = 8;

std::unique_ptr<QNTsvarBase> makePlain(int32_t id, char type) {
  switch (type) {
    case QNTsvarBase::kTypeString: return std::make_unique<QNTsvarString>(id, "");
    case QNTsvarBase::kTypeSigned: return std::make_unique<QNTsvarSlong>(id, "");
    case QNTsvarBase::kTypeUnsigned: return std::make_unique<QNTsvarUlong>(id, "");
    default: return std::make_unique<QNTsvarBlockN<kBlockSize>>(id, "");
  }
}

}  // namespace

template <class V>
V* MyVarstore::addValidated(int32_t id) {
  auto variable = std::make_unique<V>(id, "");
  V* raw = variable.get();
  variables_[static_cast<size_t>(id)] = std::move(variable);
  return raw;
}

MyVarstore::MyVarstore() : variables_(QNNsysvar::kCount) {
  devName_ = addValidated<QNTpvarString>(QNNsysvar::DEVNAME);
  pushPort_ = addValidated<QNTpvarUlong>(QNNsysvar::PUSHPORT);
  listenPort_ = addValidated<QNTpvarSlong>(QNNsysvar::TAVIXLISTEN);
  sipPort_ = addValidated<QNTpvarUlong>(QNNsysvar::SIPPORT);
  autoRedial_ = addValidated<QNTpvarUlong>(QNNsysvar::AUTOREDIAL);
  httpPort_ = addValidated<QNTpvarSlong>(QNNsysvar::HTTPPORT);
  for (int32_t id = 0; id < QNNsysvar::kCount; ++id) {
    std::unique_ptr<QNTsvarBase>& variable = variables_[static_cast<size_t>(id)];
    // A slot filled above must keep its validated variable: replacing it would leave the member
    // pointer dangling.
    if (variable == nullptr) variable = makePlain(id, sysvarType(id));
    variable->attach(this, id, "");
  }
}

MyVarstore::~MyVarstore() = default;

QNTastr MyVarstore::password() {
  QNTastr value;
  getString(QNNsysvar::PASSWD, value);
  return value;
}

// The variable's own type picks the getter. A string or block variable gives dflt, as do an
// unknown id and a failed read.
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

void MyVarstore::applyNewName(const QNTastrc& name, QNTudpcommMsg& msg) {
  devName_->setValue(name);
  msg.setLength(0);
  msg.putU32(ipd_core_sysvarUpdate);
  // Encoding comes after setValue() so that the item carries the name as the check left it, which
  // may differ from the one passed in.
  devName_->encode(msg);
  // The hub sends no lists of changed variables: nothing is to stay queued.
  clearChanged();
}
