// The text system variable ('s') without storage of its own: the text is its own text
// form and travels with its terminating NUL. Derive and implement set and get, or use
// QNTsvarString, which stores the text.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"

class QNTsvarfString : public QNTsvarBase {
 public:
  // Sees a new text before it is stored (and may change it) and, once it was stored
  // without error, again with null.
  class Agent {
   public:
    virtual void onSvarSet(QNTsvarfString* variable, QNTastr* value) = 0;

   protected:
    ~Agent() = default;
  };

  QNTsvarfString(int32_t id, const char* name);

  virtual int set(const QNTastr& value) = 0;
  virtual QNTastr get() const = 0;

  QNTastr getText() const override { return get(); }
  // Always 1.
  int setText(const QNTastrc& text) override;
  // An item whose text has no NUL before the message's end is refused (kBadLength)
  // and the cursor goes to the end, so its bytes are never read as further items.
  [[nodiscard]] int decode(QNTudpcommMsg& message) override;
  void encode(QNTudpcommMsg& message) const override;

  // The agent protocol around set; the code of set.
  int setValue(const QNTastrc& value);

  void setAgent(Agent* agent) { agent_ = agent; }
  Agent* agent() const { return agent_; }

 private:
  int store(QNTastr& value);

  Agent* agent_ = nullptr;
};
