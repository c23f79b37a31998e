/*
 * Keeps registered variables in two sorted vectors, one by id and one by name, both searched by
 * bisection, and a third vector of changed variables in the order they were queued. A received
 * message goes through decodeItems, which finds each item's variable by id and lets applyKnown
 * decode it, or passes over the item. receivingId_ ties receiving to sending: while it holds an
 * id, queueChanged ignores that variable. encodeChanged writes the queued variables out, and
 * clearChanged empties the queue.
 */
#include "QNFTlib/sysvar/QNTsvarManager.h"

#include <cstring>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"
#include "QNFTlib/sysvar/QNTsvarfSlong.h"
#include "QNFTlib/sysvar/QNTsvarfString.h"
#include "QNFTlib/sysvar/QNTsvarfUlong.h"

namespace {

// An item needs its id, its type word and at least one byte of value.
constexpr int kSmallestItem = 9;
constexpr uint16_t kFlagOption = 2;

// The value of a variable of type F behind id, through the manager's lookup.
template <class F, class Out>
int getTyped(QNTsvarBase* variable, char type, Out& out) {
  if (variable == nullptr) return QNNsvarError::kUnknownId;
  auto* typed = dynamic_cast<F*>(variable);
  // The type letter and the class must both fit. out is written only on success, so a caller's
  // value survives an error.
  if (variable->type() != type || typed == nullptr) return QNNsvarError::kTypeMismatch;
  out = typed->get();
  return 0;
}

}  // namespace

// Negative means the variable sorts before the key, which is the direction lowerBound expects.
// Comparing instead of subtracting avoids overflow for ids far apart.
int QNTsvarManager::CompID::compare(QNTsvarBase* const& variable) const {
  if (variable->id() == id_) return 0;
  return variable->id() < id_ ? -1 : 1;
}

int QNTsvarManager::CompN::compare(QNTsvarBase* const& variable) const {
  // Must order names exactly as CompName does, since CompName sorts byName_ and this comparator
  // searches it; otherwise the bisection would miss entries.
  return QNTastrc(variable->name()).compare(name_, true);
}

int QNTsvarManager::CompName::compare(QNTsvarBase* const& a, QNTsvarBase* const& b) const {
  return QNTastrc(a->name()).compare(QNTastrc(b->name()), true);
}

int QNTsvarManager::onUnknownVariable(int32_t, QNTudpcommMsg&) { return 0; }

// Bisects the half-open range lo to hi. With ids 10, 20, 30 and key 25, mid 1 (20) moves lo to 2,
// then mid 2 (30) moves hi to 2, and 2 is returned. Key 40 gives 3, the count, and an empty table
// gives 0.
int QNTsvarManager::lowerBound(const Table& table, const QNTcompare3L<QNTsvarBase*>& key) {
  int lo = 0;
  int hi = table.count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (key.compare(*table.at(mid)) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

QNTsvarBase* QNTsvarManager::findIn(const Table& table, const QNTcompare3L<QNTsvarBase*>& key) {
  // The index equals the count when every variable sorts before the key; the null test below
  // covers that case.
  QNTsvarBase* const* found = table.at(lowerBound(table, key));
  return found != nullptr && key.compare(*found) == 0 ? *found : nullptr;
}

int QNTsvarManager::add(QNTsvarBase* variable, int32_t id, const char* name) {
  const bool named = name != nullptr && name[0] != '\0';
  // Both lookups run before either table is touched, so a refused registration leaves the two
  // tables as they were.
  QNTsvarBase* sameId = findById(id);
  QNTsvarBase* sameName = named ? findByName(name) : nullptr;
  if (sameId != nullptr || sameName != nullptr) {
    if (agent_ != nullptr)
      agent_->onDuplicate(*this, variable, sameId != nullptr ? 1 : 0, sameName != nullptr);
    return 0;
  }
  // Inserting at the lower bound keeps byId_ ascending, which every later search by id depends on.
  // A variable without a name enters this table only.
  byId_.insert(variable, lowerBound(byId_, CompID(id)));
  if (named) byName_.insertSorted(variable, CompName());
  variable->manager_ = this;
  return 1;
}

int QNTsvarManager::registerVar(QNTsvarBase* variable, int32_t id, const char* name) {
  // The idle value of receivingId_ is -1, so a variable with that id would never be queued by
  // queueChanged.
  if (id < 0) {
    if (agent_ != nullptr) agent_->onBadId(*this, id, kBadIdNegative);
    return 0;
  }
  return add(variable, id, name);
}

int QNTsvarManager::addVar(QNTsvarBase* variable, uint16_t options, bool flag) {
  // Options 5 with flag set become 7. They are stored before registration and stay set even if it
  // is refused.
  variable->options_ = static_cast<uint16_t>(flag ? options | kFlagOption : options);
  return registerVar(variable, variable->id(), variable->name());
}

QNTsvarBase* QNTsvarManager::findById(int32_t id) const { return findIn(byId_, CompID(id)); }

QNTsvarBase* QNTsvarManager::findByName(const QNTastrc& name) const {
  if (name.isEmpty()) return nullptr;
  return findIn(byName_, CompN(name));
}

QNTsvarBase* QNTsvarManager::lookup(int32_t id) {
  QNTsvarBase* variable = findById(id);
  if (variable == nullptr && agent_ != nullptr) agent_->onBadId(*this, id, kBadIdLookup);
  return variable;
}

int QNTsvarManager::getSlong(int32_t id, int32_t& out) {
  return getTyped<QNTsvarfSlong>(lookup(id), QNTsvarBase::kTypeSigned, out);
}

int QNTsvarManager::getUlong(int32_t id, uint32_t& out) {
  return getTyped<QNTsvarfUlong>(lookup(id), QNTsvarBase::kTypeUnsigned, out);
}

int QNTsvarManager::getString(int32_t id, QNTastr& out) {
  return getTyped<QNTsvarfString>(lookup(id), QNTsvarBase::kTypeString, out);
}

int QNTsvarManager::decode(QNTudpcommMsg& message, int32_t& badId, bool keepChanges,
                           Vardesc* table) {
  Report report{table, nullptr, false};
  return decodeItems(message, badId, keepChanges, report);
}

int QNTsvarManager::decode(QNTudpcommMsg& message, int32_t& badId, bool keepChanges,
                           const Applied& applied) {
  // An empty function becomes null here, so applyKnown needs only a pointer test before calling
  // it.
  Report report{nullptr, applied ? &applied : nullptr, false};
  const int result = decodeItems(message, badId, keepChanges, report);
  // An error outranks a correction, and the number of applied items is dropped in this form.
  if (result < 0) return result;
  return report.corrected ? QNNsvarError::kCorrected : 0;
}

int QNTsvarManager::decodeItems(QNTudpcommMsg& message, int32_t& badId, bool keepChanges,
                                Report& report) {
  int applied = 0;
  // Eight or fewer trailing bytes end the loop without an error.
  while (message.remaining() >= kSmallestItem) {
    int32_t id = -1;
    message.getI32(id);
    int result = 0;
    if (QNTsvarBase* variable = findById(id)) {
      result = applyKnown(*variable, message, keepChanges, report);
      if (result == 0) ++applied;
    } else {
      result = onUnknownVariable(id, message);
      if (result > 0) ++applied;
      // A skipped item leaves result at 0 and is not counted, so the returned number can be lower
      // than the number of items read.
      if (result == 0) result = skipUnknown(message);
    }
    if (result < 0) {
      badId = id;
      return result;
    }
  }
  return applied;
}

// The variable's id is the receiving id while it decodes, so that its change is
// flagged but not queued; the flag is lowered afterwards unless changes are kept.
int QNTsvarManager::applyKnown(QNTsvarBase& variable, QNTudpcommMsg& message, bool keepChanges,
                               Report& report) {
  if (!keepChanges) receivingId_ = variable.id();
  const int result = variable.decode(message);
  // Reset before any return, so that a refused item does not leave its variable barred from the
  // queue.
  receivingId_ = -1;
  // Every other code of the variable, kBadLength included, reaches the caller as kTypeMismatch.
  if (result != 0 && result != QNNsvarError::kCorrected) return QNNsvarError::kTypeMismatch;
  if (result == QNNsvarError::kCorrected) report.corrected = true;
  // Must come before the flag is lowered below, because the record's state is taken from
  // isChanged().
  noteInTable(report.table, variable);
  if (report.applied != nullptr) (*report.applied)(variable);
  if (!keepChanges) variable.changed_ = false;
  return 0;
}

void QNTsvarManager::noteInTable(Vardesc* table, QNTsvarBase& variable) {
  if (table == nullptr) return;
  // The walk ends on state, so a caller must start each real record with a state of 0 or more.
  // Only the first record with a matching id is filled in.
  for (Vardesc* record = table; record->state >= 0; ++record) {
    if (record->id != variable.id()) continue;
    record->variable = &variable;
    record->state = variable.isChanged() ? kStateChanged : kStateUnchanged;
    return;
  }
}

// Skips an item no variable took, by its type word. An item cut short by the end of
// the message is refused, so that its bytes are never read as further items.
int QNTsvarManager::skipUnknown(QNTudpcommMsg& message) {
  uint32_t type = 0;
  message.getU32(type);
  int64_t length = 0;
  switch (type) {
    case QNTsvarBase::kTypeSigned:
    case QNTsvarBase::kTypeUnsigned: length = 4; break;
    case QNTsvarBase::kTypeString: {
      const void* nul =
          std::memchr(message.getBlockPtr(0), 0, static_cast<size_t>(message.remaining()));
      // The length includes the terminating NUL: for the text ab the NUL is at offset 2, so 3
      // bytes are skipped.
      length = nul == nullptr ? -1 : static_cast<const uint8_t*>(nul) - message.getBlockPtr(0) + 1;
      break;
    }
    case QNTsvarBase::kTypeBlock: {
      int32_t count = -1;
      message.getI32(count);
      // A negative count from the message is caught by the length check after the switch.
      length = count;
      break;
    }
    // Without a known type the item's length is unknown too, so the start of the next item cannot
    // be found and decoding has to stop.
    default: return QNNsvarError::kUnknownType;
  }
  if (length < 0 || length > message.remaining()) {
    message.skip(message.remaining());
    return QNNsvarError::kBadLength;
  }
  message.skip(length);
  return 0;
}

int QNTsvarManager::encodeChanged(QNTudpcommMsg& message, bool clear) {
  const int n = changed_.count();
  // Without clear the variables stay flagged and listed, and the next call appends them again.
  for (int i = 0; i < n; ++i) (*changed_.at(i))->encode(message);
  if (clear) clearChanged();
  return n;
}

int QNTsvarManager::clearChanged() {
  const int n = changed_.count();
  // Flags are lowered together with emptying the list; a flag left raised would make
  // changedNotQueued report the variable.
  for (int i = 0; i < n; ++i) (*changed_.at(i))->changed_ = false;
  changed_ = Table();
  return n;
}

void QNTsvarManager::encodeAll(QNTudpcommMsg& message) {
  for (int i = 0; i < byId_.count(); ++i) (*byId_.at(i))->encode(message);
}

int QNTsvarManager::encodeRequested(QNTudpcommMsg& request, QNTudpcommMsg& reply) {
  int unknown = 0;
  // Each id takes four bytes, so a request of 10 bytes yields two ids and its last 2 bytes are
  // ignored.
  while (request.remaining() >= 4) {
    int32_t id = -1;
    request.getI32(id);
    if (QNTsvarBase* variable = findById(id)) {
      variable->encode(reply);
      continue;
    }
    ++unknown;
    if (agent_ != nullptr) agent_->onBadId(*this, id, kBadIdRequested);
  }
  return unknown;
}

int QNTsvarManager::encodeOne(int32_t id, QNTudpcommMsg& message) {
  QNTsvarBase* variable = lookup(id);
  if (variable == nullptr) return 0;
  variable->encode(message);
  return 1;
}

void QNTsvarManager::queueChanged(QNTsvarBase* variable) {
  // Adds without searching for an earlier entry, so a variable queued twice is also encoded twice.
  if (variable->id() != receivingId_) changed_.add(variable);
}

bool QNTsvarManager::isListed(const QNTsvarBase* variable) const {
  for (int i = 0; i < changed_.count(); ++i) {
    if (*changed_.at(i) == variable) return true;
  }
  return false;
}

QNTvector2<int32_t> QNTsvarManager::changedNotQueued() const {
  QNTvector2<int32_t> ids;
  // Walking byId_ yields the ids in ascending order; each flagged variable costs one scan of
  // changed_.
  for (int i = 0; i < byId_.count(); ++i) {
    const QNTsvarBase* variable = *byId_.at(i);
    if (variable->isChanged() && !isListed(variable)) ids.add(variable->id());
  }
  return ids;
}

QNTsvarBase* QNTsvarManager::changedAt(int index) const {
  QNTsvarBase* const* entry = changed_.at(index);
  return entry == nullptr ? nullptr : *entry;
}
