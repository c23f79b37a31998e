// A system variable: a numbered, optionally named setting of one of four types, held by
// one process and exchanged with the hub as wire items of message 15. This base gives
// the identity, the change flag and the change rule; values, text forms and wire forms
// belong to the typed classes. Not thread-safe: variables belong to the thread that
// runs the process's select loop.
//
// Destroying a variable does not take it out of its manager, so a registered variable
// must live as long as its manager uses it.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"

class QNTsvarManager;
class QNTudpcommMsg;

class QNTsvarBase {
 public:
  // Type characters; on the wire their codes travel as a 32-bit word.
  static constexpr char kTypeSigned = 'l';
  static constexpr char kTypeUnsigned = 'u';
  static constexpr char kTypeBlock = 'b';
  static constexpr char kTypeString = 's';

  QNTsvarBase(char type, const char* name);
  // With a manager the variable registers at once (a negative id is reported to the
  // manager's agent and not registered); the manager pointer stays set either way.
  QNTsvarBase(char type, QNTsvarManager* manager, int32_t id, const char* name);
  QNTsvarBase(const QNTsvarBase&) = delete;
  QNTsvarBase& operator=(const QNTsvarBase&) = delete;
  virtual ~QNTsvarBase() = default;

  virtual QNTastr getText() const = 0;
  // 1 when the text was taken, 0 when it was refused.
  virtual int setText(const QNTastrc& text) = 0;
  // Reads one item from the type word on (the caller has read the id): 0 or a code
  // of set on success, else a negative code; nothing is stored when the item is bad.
  virtual int decode(QNTudpcommMsg& message) = 0;
  // Appends the whole item, id first.
  virtual void encode(QNTudpcommMsg& message) const = 0;

  // 1 and no change when a manager is set already; otherwise registers like the
  // registering constructor: 0 for a negative id, else the manager's add result.
  int attach(QNTsvarManager* manager, int32_t id, const char* name);
  // The change rule for code that changed the storage directly.
  void markChanged() { noteChange(); }

  QNTsvarManager* manager() const { return manager_; }
  const char* name() const { return name_; }
  int32_t id() const { return id_; }
  char type() const { return type_; }
  bool isChanged() const { return changed_; }
  uint16_t options() const { return options_; }

 protected:
  // After a stored value changed: raises the flag and, when it rises and the value
  // did not come from the network, queues the variable with its manager.
  void noteChange();
  // Reads the item's type word; false (cursor at the message's end) when it is
  // missing, with kTypeMismatch in code when it is not this variable's.
  bool takeType(QNTudpcommMsg& message, int& code) const;
  void putHeader(QNTudpcommMsg& message) const;

 private:
  friend class QNTsvarManager;

  int registerWith(QNTsvarManager* manager, int32_t id, const char* name);

  QNTsvarManager* manager_ = nullptr;
  const char* name_;
  int32_t id_ = -1;
  char type_;
  bool changed_ = false;
  uint16_t options_ = 0;
};
