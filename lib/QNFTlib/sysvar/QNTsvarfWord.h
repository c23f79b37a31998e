// The common form of the two 32-bit system-variable types (signed and unsigned):
// decimal text, the four-byte wire value and the agent that watches every value
// arriving from text or from the network. Storage is left to subclasses (set, get) so
// that a process can bind a variable to its own data. Use it through QNTsvarfSlong and
// QNTsvarfUlong; not for blocks or texts.
#pragma once

#include <cstdint>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNFsvarNumberText.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"

template <class Self, class T, char Type>
class QNTsvarfWord : public QNTsvarBase {
 public:
  using Value = T;

  // Sees a new value before it is stored (value points at it and may change it) and,
  // once it was stored without error, again with null.
  class Agent {
   public:
    virtual void onSvarSet(Self* variable, T* value) = 0;

   protected:
    ~Agent() = default;
  };

  QNTsvarfWord(int32_t id, const char* name) : QNTsvarBase(Type, nullptr, id, name) {}

  // 0 when stored (also when unchanged), else the variable's own code.
  virtual int set(T value) = 0;
  virtual T get() const = 0;

  QNTastr getText() const override { return QNTastr::fromInt64(static_cast<int64_t>(get())); }

  // A decimal number (or one with a radix prefix of QNTastrc::toInt64); the low 32
  // bits count. 0 for any other text, or when set failed.
  int setText(const QNTastrc& text) override {
    int64_t number = 0;
    if (!QNFsvarNumberText(text, &number)) return 0;
    return setValue(static_cast<T>(static_cast<uint32_t>(number))) == 0 ? 1 : 0;
  }

  int decode(QNTudpcommMsg& message) override {
    int code = 0;
    if (!takeType(message, code)) return code;
    uint32_t bits = 0;
    if (!message.getU32(bits)) return QNNsvarError::kBadLength;
    return setValue(static_cast<T>(bits));
  }

  void encode(QNTudpcommMsg& message) const override {
    putHeader(message);
    message.putU32(static_cast<uint32_t>(get()));
  }

  // The agent protocol around set; the code of set.
  int setValue(T value) {
    Self* self = static_cast<Self*>(this);
    if (agent_ != nullptr) agent_->onSvarSet(self, &value);
    int code = set(value);
    if (code == 0 && agent_ != nullptr) agent_->onSvarSet(self, nullptr);
    return code;
  }

  void setAgent(Agent* agent) { agent_ = agent; }
  Agent* agent() const { return agent_; }

 private:
  Agent* agent_ = nullptr;
};
