// The lean system-variable manager of the configuration store and the older-generation
// processes: one table of records {variable, id, changed} sorted by id, the decode of
// received items (a received value never marks a record, so nothing received is
// echoed back), the lists of items to send (changed, all, requested, one) and item
// writers and readers that work on a message without any variable object.
//
// Not the main family (QNFTlib/sysvar/): no names, no agents, no observer; decode
// reports -1, -2 and -3 and keeps the id it stopped at. The manager does not own its
// variables and has no removal. Not thread-safe: it belongs to the thread that runs
// the select loop.
#pragma once

#include <cstdint>
#include <cstring>

#include "QNFTlib/containers/QNTcompareFunc3.h"
#include "QNFTlib/containers/QNTvector2.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/lean/QNTsvarLeanErrors.h"
#include "QNFTlib/sysvar/lean/QNTsvarText.h"

namespace lean::tmpl {

// Type letters; on the wire they travel as a 32-bit word.
constexpr uint32_t kTypeSigned = 'l';
constexpr uint32_t kTypeUnsigned = 'u';
constexpr uint32_t kTypeString = 's';
constexpr uint32_t kTypeBlock = 'b';

template <class Str>
class QNTsvarBase;

template <class Str>
class QNTsvarManager {
 public:
  using Variable = QNTsvarBase<Str>;

  struct Vardesc {
    Variable* variable;
    int32_t id;
    bool changed;
  };

  static constexpr int kScratchCapacity = 256;

  QNTsvarManager() : compare_(&compareIds), scratch_(0, kScratchCapacity) {}
  QNTsvarManager(const QNTsvarManager&) = delete;
  QNTsvarManager& operator=(const QNTsvarManager&) = delete;

  // An item of an id without a record, cursor at its type letter: negative stops
  // decode with that code, positive means the handler read the whole item (counted),
  // 0 lets decode skip it. The default returns 0.
  virtual int onUnknownVariable(int32_t id, QNTudpcommMsg& message) {
    (void)id;
    (void)message;
    return 0;
  }
  virtual ~QNTsvarManager() = default;

  // Registers {variable, id}; an id already present keeps its first variable and
  // counts one more duplicate.
  void add(Variable* variable, int32_t id);
  // Marks the record of the id changed; nothing for an unregistered id.
  void queueChanged(Variable* variable, int32_t id);

  // Applies the items from the cursor on: the number applied, or -1 (a variable refused
  // its item), -2 (unknown type letter or unterminated text), -3 (negative block
  // length) or the negative result of onUnknownVariable. Items before a failing one
  // stay applied; errorId() names the item of a -1 or -2.
  [[nodiscard]] int decode(QNTudpcommMsg& message);

  int clearChanged();
  // Appends the changed variables in id order and clears their flags: their number.
  int encodeChanged(QNTudpcommMsg& out);
  void encodeAll(QNTudpcommMsg& out);
  // Appends the items of the ids read from request: the number of unknown ids.
  int encodeRequested(QNTudpcommMsg& request, QNTudpcommMsg& reply);
  int encodeOne(int32_t id, QNTudpcommMsg& out);

  // 0 with the value, -1 unknown id, -2 the variable's item is of another type.
  int getString(int32_t id, Str& out);
  int getSlong(int32_t id, int32_t& out);
  int getUlong(int32_t id, uint32_t& out);

  // Item writers: append one whole item.
  static QNTudpcommMsg& writeString(QNTudpcommMsg& msg, int32_t id, const Str& text);
  static QNTudpcommMsg& writeSlong(QNTudpcommMsg& msg, int32_t id, int32_t value);
  static QNTudpcommMsg& writeUlong(QNTudpcommMsg& msg, int32_t id, uint32_t value);
  static QNTudpcommMsg& writeBlock(QNTudpcommMsg& msg, int32_t id, const uint8_t* data, int length);
  // Item readers, cursor behind the id: 1 with the value, 0 when the type letter (which
  // is read) or the block length does not fit; the rest of the item stays unread.
  static int readString(QNTudpcommMsg& msg, Str& out);
  static int readSlong(QNTudpcommMsg& msg, int32_t& out);
  static int readUlong(QNTudpcommMsg& msg, uint32_t& out);
  static int readBlock(QNTudpcommMsg& msg, uint8_t* out, int length);

  static int compareIds(const Vardesc& a, const Vardesc& b) {
    return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
  }

  int count() const { return records_.count(); }
  // The record at a table position (ascending ids), null outside the table.
  const Vardesc* recordAt(int index) const { return records_.at(index); }
  bool isDirty() const { return dirty_; }
  int duplicates() const { return duplicates_; }
  int32_t errorId() const { return errorId_; }
  const Str& name() const { return name_; }
  void setName(const Str& name) { name_ = name; }

 private:
  int insertionPlace(int32_t id) const;
  Vardesc* find(int32_t id);
  // Skips the item of an unknown id from its type letter on: 0, or -2 / -3.
  static int skipItem(QNTudpcommMsg& message);
  // Lets the variable of the id encode into the scratch message and reads back its
  // type letter: false for an unknown id (code -1) or another letter (code -2).
  bool scratchItem(int32_t id, uint32_t letter, int& code);
  static bool takeLetter(QNTudpcommMsg& msg, uint32_t letter) {
    uint32_t type = 0;
    return msg.getU32(type) && type == letter;
  }

  QNTvector2<Vardesc> records_;
  QNTcompareFunc3<Vardesc> compare_;
  bool dirty_ = false;
  int32_t duplicates_ = 0;
  int32_t errorId_ = -1;
  Str name_;
  QNTudpcommMsg scratch_;
};

// The binary search of every lookup: where a record of the id goes.
template <class Str>
int QNTsvarManager<Str>::insertionPlace(int32_t id) const {
  const int n = records_.count();
  if (n == 0) return 0;
  const Vardesc key{nullptr, id, false};
  int lo = 0;
  int hi = n - 1;
  while (hi > lo) {
    const int mid = (lo + hi + 1) / 2;
    if (compare_.compare(key, *records_.at(mid)) < 0)
      hi = mid - 1;
    else
      lo = mid;
  }
  return compare_.compare(key, *records_.at(lo)) < 0 ? lo : lo + 1;
}

template <class Str>
typename QNTsvarManager<Str>::Vardesc* QNTsvarManager<Str>::find(int32_t id) {
  const int place = insertionPlace(id);
  Vardesc* before = records_.at(place - 1);
  return before != nullptr && before->id == id ? before : nullptr;
}

template <class Str>
void QNTsvarManager<Str>::add(Variable* variable, int32_t id) {
  const int place = insertionPlace(id);
  const Vardesc* before = records_.at(place - 1);
  if (before != nullptr && before->id == id) {
    ++duplicates_;
    return;
  }
  records_.insert(Vardesc{variable, id, false}, place);
}

template <class Str>
void QNTsvarManager<Str>::queueChanged(Variable* variable, int32_t id) {
  (void)variable;
  if (Vardesc* record = find(id)) {
    record->changed = true;
    dirty_ = true;
  }
}

template <class Str>
int QNTsvarManager<Str>::decode(QNTudpcommMsg& message) {
  errorId_ = -1;
  int applied = 0;
  constexpr int kSmallestItem = 9;
  while (message.remaining() >= kSmallestItem) {
    uint32_t word = 0;
    message.getU32(word);
    const auto id = static_cast<int32_t>(word);
    if (Vardesc* record = find(id)) {
      if (!record->variable->decode(message)) {
        errorId_ = id;
        return QNNsvarLeanError::kRefused;
      }
      ++applied;
      continue;
    }
    const int handled = onUnknownVariable(id, message);
    if (handled < 0) return handled;
    if (handled > 0) {
      ++applied;
      continue;
    }
    const int skipped = skipItem(message);
    if (skipped == QNNsvarLeanError::kUnknownType) errorId_ = id;
    if (skipped < 0) return skipped;
  }
  return applied;
}

template <class Str>
int QNTsvarManager<Str>::skipItem(QNTudpcommMsg& message) {
  uint32_t type = 0;
  message.getU32(type);
  switch (type) {
    case kTypeSigned:
    case kTypeUnsigned: message.skip(4); return 0;
    case kTypeString: {
      const int n = textLengthAt(message);
      if (n < 0) return QNNsvarLeanError::kUnknownType;
      message.skip(n + 1);
      return 0;
    }
    case kTypeBlock: {
      int32_t length = 0;
      message.getI32(length);
      if (length < 0) return QNNsvarLeanError::kBadLength;
      message.skip(length);
      return 0;
    }
    default: return QNNsvarLeanError::kUnknownType;
  }
}

template <class Str>
int QNTsvarManager<Str>::clearChanged() {
  if (!dirty_) return 0;
  dirty_ = false;
  int cleared = 0;
  for (int i = 0; i < records_.count(); ++i) {
    Vardesc* record = records_.at(i);
    cleared += record->changed ? 1 : 0;
    record->changed = false;
  }
  return cleared;
}

template <class Str>
int QNTsvarManager<Str>::encodeChanged(QNTudpcommMsg& out) {
  if (!dirty_) return 0;
  dirty_ = false;
  int sent = 0;
  for (int i = 0; i < records_.count(); ++i) {
    Vardesc* record = records_.at(i);
    if (!record->changed) continue;
    record->changed = false;
    record->variable->encode(out);
    ++sent;
  }
  return sent;
}

template <class Str>
void QNTsvarManager<Str>::encodeAll(QNTudpcommMsg& out) {
  for (int i = 0; i < records_.count(); ++i) records_.at(i)->variable->encode(out);
}

template <class Str>
int QNTsvarManager<Str>::encodeRequested(QNTudpcommMsg& request, QNTudpcommMsg& reply) {
  int unknown = 0;
  while (request.remaining() > 3) {
    uint32_t id = 0;
    request.getU32(id);
    unknown += 1 - encodeOne(static_cast<int32_t>(id), reply);
  }
  return unknown;
}

template <class Str>
int QNTsvarManager<Str>::encodeOne(int32_t id, QNTudpcommMsg& out) {
  Vardesc* record = find(id);
  if (record == nullptr) return 0;
  record->variable->encode(out);
  return 1;
}

template <class Str>
bool QNTsvarManager<Str>::scratchItem(int32_t id, uint32_t letter, int& code) {
  Vardesc* record = find(id);
  if (record == nullptr) {
    code = -1;
    return false;
  }
  scratch_.setLength(0);
  record->variable->encode(scratch_);
  uint32_t itemId = 0;
  scratch_.getU32(itemId);
  if (!takeLetter(scratch_, letter)) {
    code = -2;
    return false;
  }
  code = 0;
  return true;
}

template <class Str>
int QNTsvarManager<Str>::getString(int32_t id, Str& out) {
  int code = 0;
  if (scratchItem(id, kTypeString, code)) readText(scratch_, out);
  return code;
}

template <class Str>
int QNTsvarManager<Str>::getSlong(int32_t id, int32_t& out) {
  int code = 0;
  if (scratchItem(id, kTypeSigned, code)) scratch_.getI32(out);
  return code;
}

template <class Str>
int QNTsvarManager<Str>::getUlong(int32_t id, uint32_t& out) {
  int code = 0;
  if (scratchItem(id, kTypeUnsigned, code)) scratch_.getU32(out);
  return code;
}

template <class Str>
QNTudpcommMsg& QNTsvarManager<Str>::writeString(QNTudpcommMsg& msg, int32_t id, const Str& text) {
  msg.putI32(id).putU32(kTypeString);
  writeText(msg, text);
  return msg;
}

template <class Str>
QNTudpcommMsg& QNTsvarManager<Str>::writeSlong(QNTudpcommMsg& msg, int32_t id, int32_t value) {
  return msg.putI32(id).putU32(kTypeSigned).putI32(value);
}

template <class Str>
QNTudpcommMsg& QNTsvarManager<Str>::writeUlong(QNTudpcommMsg& msg, int32_t id, uint32_t value) {
  return msg.putI32(id).putU32(kTypeUnsigned).putU32(value);
}

template <class Str>
QNTudpcommMsg& QNTsvarManager<Str>::writeBlock(QNTudpcommMsg& msg, int32_t id, const uint8_t* data,
                                               int length) {
  return msg.putI32(id).putU32(kTypeBlock).putI32(length).putBlock(data, length);
}

template <class Str>
int QNTsvarManager<Str>::readString(QNTudpcommMsg& msg, Str& out) {
  return takeLetter(msg, kTypeString) && readText(msg, out) ? 1 : 0;
}

template <class Str>
int QNTsvarManager<Str>::readSlong(QNTudpcommMsg& msg, int32_t& out) {
  return takeLetter(msg, kTypeSigned) && msg.getI32(out) ? 1 : 0;
}

template <class Str>
int QNTsvarManager<Str>::readUlong(QNTudpcommMsg& msg, uint32_t& out) {
  return takeLetter(msg, kTypeUnsigned) && msg.getU32(out) ? 1 : 0;
}

template <class Str>
int QNTsvarManager<Str>::readBlock(QNTudpcommMsg& msg, uint8_t* out, int length) {
  if (!takeLetter(msg, kTypeBlock) || length < 0) return 0;
  int32_t announced = -1;
  if (!msg.getI32(announced) || announced != length || msg.remaining() < length) return 0;
  if (length > 0) std::memcpy(out, msg.getBlockPtr(length), static_cast<size_t>(length));
  return 1;
}

}  // namespace lean::tmpl
