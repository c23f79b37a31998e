#include "app/common/BuddyList.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/BuddyErrors.h"
#include "app/common/PublicGroup.h"
#include "app/common/RecordReader.h"

int32_t nextBuddyId = 0;

namespace {

// Fewer bytes than this left in a message 25 are no entry.
constexpr size_t kMessageEntryMinimum = 5;

}  // namespace

int BuddyList::checkUnique(const Buddy& buddy, int except) const {
  const int same = indexOf(buddy);
  if (same >= 0 && same != except) return QNNbuddyError::kPeerExists;
  const int alias = indexOfAlias(buddy.nickname);
  if (alias >= 0 && alias != except) return QNNbuddyError::kAliasInUse;
  return 0;
}

void BuddyList::append(const Buddy& buddy) {
  entries_.add(buddy);
  entries_.at(-1)->id = nextBuddyId++;
}

int BuddyList::add(const Buddy& buddy) {
  if (buddy.protocol == BuddyProtocol::kNone) return QNNbuddyError::kPeerInvalid;
  const int code = checkUnique(buddy, -1);
  if (code != 0) return code;
  append(buddy);
  return 0;
}

int BuddyList::update(const Buddy& buddy) {
  if (buddy.protocol == BuddyProtocol::kNone) return QNNbuddyError::kPeerInvalid;
  const int index = indexOfId(buddy.id);
  if (index < 0) return QNNbuddyError::kIdNotFound;
  const int code = checkUnique(buddy, index);
  if (code != 0) return code;
  *entries_.at(index) = buddy;
  return 0;
}

int BuddyList::removeById(int32_t id) {
  const int index = indexOfId(id);
  if (index < 0) return 0;
  entries_.remove(index);
  return 1;
}

int BuddyList::indexOf(const Buddy& buddy) const {
  if (buddy.protocol == BuddyProtocol::kNone) return -1;
  for (int i = 0; i < count(); ++i) {
    if (Buddy::samePeer(*entries_.at(i), buddy)) return i;
  }
  return -1;
}

int BuddyList::indexOfAlias(const QNTastrc& alias) const {
  for (int i = 0; i < count(); ++i) {
    if (entries_.at(i)->nickname == alias) return i;
  }
  return -1;
}

int BuddyList::indexOfId(int32_t id) const {
  for (int i = 0; i < count(); ++i) {
    if (entries_.at(i)->id == id) return i;
  }
  return -1;
}

int BuddyList::indexOfPanic(int32_t panic) const {
  for (int i = 0; i < count(); ++i) {
    if (entries_.at(i)->panic == panic) return i;
  }
  return -1;
}

Buddy* BuddyList::findById(int32_t id) const { return at(indexOfId(id)); }

Buddy* BuddyList::findByPanic(int32_t panic) const { return panic >= 1 ? at(indexOfPanic(panic)) : nullptr; }

int32_t BuddyList::statusOf(int32_t id) const {
  const Buddy* buddy = findById(id);
  return buddy == nullptr ? Buddy::kStatusUnknown : buddy->status;
}

void BuddyList::clearStatus() {
  for (int i = 0; i < count(); ++i) entries_.at(i)->status = Buddy::kStatusUnknown;
}

void BuddyList::markAllOffline() {
  for (int i = 0; i < count(); ++i) {
    Buddy* buddy = entries_.at(i);
    if (buddy->status == Buddy::kStatusOnline) buddy->status = Buddy::kStatusOffline;
  }
}

int BuddyList::setPeerStatus(const QNTastrc& name, const QNTastrc& group, bool online) {
  Buddy probe;
  const int code = probe.setRvcp(name, group);
  if (code != 0) return code;
  Buddy* entry = at(indexOf(probe));
  if (entry == nullptr) return QNNbuddyError::kNameNotFound;
  entry->status = online ? Buddy::kStatusOnline : Buddy::kStatusOffline;
  return 0;
}

void BuddyList::encode(QNTudpcommMsg& message) const {
  for (int i = 0; i < count(); ++i) {
    const Buddy& b = *entries_.at(i);
    message.putAstr(b.name).putAstr(b.group).putAstr(b.groupPassword).putAstr(b.nickname);
    message.putU32(b.protocol).putI32(b.panic).putI32(b.redial).putI32(b.codecMode);
    message.putI32(b.minBitrate).putI32(b.maxBitrate).putI32(b.minDecoderBuffer).putI32(b.maxDecoderBuffer);
  }
}

int BuddyList::encodeForTelephony(QNTudpcommMsg& message) const {
  int written = 0;
  for (int i = 0; i < count(); ++i) {
    const Buddy& b = *entries_.at(i);
    if (b.protocol != BuddyProtocol::kRVCP) continue;
    message.putAstr(b.name).putAstr(b.group);
    message.putAstr(b.group == QNTastrc(kPublicGroupName) ? QNTastr(publicGroupPassword()) : b.groupPassword);
    ++written;
  }
  return written;
}

int BuddyList::readEntry(RecordReader& in, Form form) {
  QNTastr name, group, password, nickname;
  uint32_t protocol = 0;
  int32_t panic = 0;
  if (!in.text(name) || !in.text(group) || !in.text(password) || !in.text(nickname) || !in.u32(protocol) ||
      !in.i32(panic)) {
    return QNNbuddyError::kFormatInvalid;
  }
  Buddy buddy;
  int32_t coding[6] = {-1, -1, 0, 0, 0, 0};  // redial, codecMode and the four values
  if (form == Form::kMessage) {
    for (int32_t& value : coding) {
      if (!in.i32(value)) return QNNbuddyError::kFormatInvalid;
    }
  }
  if (group == QNTastrc(kPublicGroupName)) password = publicGroupPassword();
  if (protocol >= BuddyProtocol::kCount) protocol = BuddyProtocol::kNone;
  int code = buddy.set(name, group, protocol);
  if (code != 0) return code;
  if (!nickname.isEmpty()) buddy.nickname = nickname;
  buddy.panic = panic;
  buddy.redial = coding[0];
  buddy.codecMode = coding[1];
  buddy.minBitrate = coding[2];
  buddy.maxBitrate = coding[3];
  buddy.minDecoderBuffer = coding[4];
  buddy.maxDecoderBuffer = coding[5];
  buddy.setGroupPassword(password);
  code = checkUnique(buddy, -1);
  if (code != 0) return code;
  append(buddy);
  return 0;
}

int BuddyList::readEntries(RecordReader& in, Form form, size_t minimumLeft) {
  while (in.remaining() >= minimumLeft) {
    const int code = readEntry(in, form);
    if (code != 0) return code;
  }
  return 0;
}

int BuddyList::decode(QNTudpcommMsg& message) {
  clear();
  const int left = message.remaining();
  if (left <= 0) return 0;
  RecordReader in(message.getBlockPtr(0), static_cast<size_t>(left));
  const int code = readEntries(in, Form::kMessage, kMessageEntryMinimum);
  message.skip(static_cast<int64_t>(in.position()));
  return code;
}

int BuddyList::loadV2(const uint8_t* data, size_t size) {
  clear();
  RecordReader in(data, size);
  uint32_t version = 0;
  if (!in.u32(version) || version != kFileVersion2) return kBadVersion;
  return readEntries(in, Form::kFileV2, 1);
}
