/*
 * Carries texts from callers and wire items to set, and from get to the wire. decode and setValue
 * both end in store, which calls the agent around set.
 */
#include "QNFTlib/sysvar/QNTsvarfString.h"

#include <cstring>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"

QNTsvarfString::QNTsvarfString(int32_t id, const char* name)
    : QNTsvarBase(kTypeString, nullptr, id, name) {}

int QNTsvarfString::setText(const QNTastrc& text) {
  setValue(text);
  return 1;
}

int QNTsvarfString::decode(QNTudpcommMsg& message) {
  int code = 0;
  if (!takeType(message, code)) return code;
  const int available = message.remaining();
  const uint8_t* at = message.getBlockPtr(0);
  // The NUL is looked for before getAstr reads, so the read stays within the message.
  if (available <= 0 || std::memchr(at, 0, static_cast<size_t>(available)) == nullptr) {
    message.skip(available);
    return QNNsvarError::kBadLength;
  }
  QNTastr text;
  message.getAstr(text);
  return store(text);
}

void QNTsvarfString::encode(QNTudpcommMsg& message) const {
  putHeader(message);
  message.putAstr(get());
}

int QNTsvarfString::setValue(const QNTastrc& value) {
  // The agent may change the text, so it works on a copy and the caller's value stays as it was.
  QNTastr copy(value);
  return store(copy);
}

int QNTsvarfString::store(QNTastr& value) {
  if (agent_ != nullptr) agent_->onSvarSet(this, &value);
  int code = set(value);
  if (code == 0 && agent_ != nullptr) agent_->onSvarSet(this, nullptr);
  return code;
}
