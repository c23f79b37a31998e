// The block system variable ('b'): a fixed number of bytes, two upper-case hex digits
// per byte as text, the byte count and the bytes on the wire. Storage is left to
// subclasses (set, get); QNTsvarBlock stores the bytes itself. Not for texts or
// blocks whose size changes.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/sysvar/QNTsvarBase.h"

class QNTsvarfBlock : public QNTsvarBase {
 public:
  // Sees the new bytes before they are stored (bytes points at the pointer to them,
  // which the agent may redirect to size other bytes) and, once they were stored
  // without error, again with null.
  class Agent {
   public:
    virtual void onSvarSet(QNTsvarfBlock* variable, const uint8_t** bytes) = 0;

   protected:
    ~Agent() = default;
  };

  // A negative size counts as 0.
  QNTsvarfBlock(int32_t size, QNTsvarManager* manager, int32_t id, const char* name);

  // bytes: size bytes.
  virtual int set(const uint8_t* bytes) = 0;
  virtual const uint8_t* get() const = 0;

  QNTastr getText() const override;
  // Exactly 2 x size characters 0-9 and A-F (upper case only), stored through the
  // agent protocol: 1, or 0 for a wrong length or character or when set failed.
  int setText(const QNTastrc& text) override;
  // A count other than the size, or fewer bytes left than the count: kBadLength and
  // nothing stored.
  [[nodiscard]] int decode(QNTudpcommMsg& message) override;
  void encode(QNTudpcommMsg& message) const override;

  // The agent protocol around set; the code of set.
  int setValue(const uint8_t* bytes);
  // The byte at index (0..255), -1 outside 0..size-1.
  int getByte(int index) const;

  int32_t size() const { return size_; }
  void setAgent(Agent* agent) { agent_ = agent; }
  Agent* agent() const { return agent_; }

 private:
  Agent* agent_ = nullptr;
  int32_t size_;
  std::unique_ptr<uint8_t[]> conversion_;
};
