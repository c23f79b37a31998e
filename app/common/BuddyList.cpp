/*
 * Keeps the phonebook entries unique and converts the whole list to and from messages and files.
 * Entries enter through append, which gives out the id, after checkUnique has looked for a
 * repeated peer or alias. The binary readers share readEntry, while the tagged file collects its
 * items in a WorkingRecord and adds a buddy at each end marker. The decoders clear the list first
 * and stop at the first bad entry, so a caller that needs the old content on failure must decode
 * into another list. Changes to stored entries go through changeAt.
 */
#include "app/common/BuddyList.h"

#include <string>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/files/QNTreadSerial3.h"
#include "QNFTlib/files/QNTwriteSerial3.h"
#include "app/common/BuddyErrors.h"
#include "app/common/PublicGroup.h"
#include "app/common/RecordReader.h"

int32_t nextBuddyId = 0;

namespace {

// Fewer bytes than this left in a message 25 are no entry.
constexpr size_t kMessageEntryMinimum = 5;

// The tags of a phonebook file record.
enum : uint32_t {
  kTagBegin = 1,
  kTagEnd = 2,
  kTagName = 3,
  kTagGroup = 4,
  kTagNickname = 5,
  kTagGroupPassword = 6,
  // Tags 7 to 14 must stay consecutive and in this order: writeSerial3 adds 0 to 7 to this tag,
  // and readSerial3 subtracts it to find the slot in numbers. Tag 10, for example, is slot 3, the
  // codec mode.
  kTagProtocol = 7,
  kTagPanic = 8,
  kTagRedial = 9,
  kTagCodecMode = 10,
  kTagMinBitrate = 11,
  kTagMaxBitrate = 12,
  kTagMinDecoderBuffer = 13,
  kTagMaxDecoderBuffer = 14,
};

// The record being read: texts and the first numbers start afresh with each record,
// the coding values carry over from the record before.
struct WorkingRecord {
  std::string name, group, nickname, groupPassword;
  int32_t numbers[8] = {0, 0, -1, -1, 0, 0, 0, 0};  // tags 7..14
  bool begun = false;

  void reset() {
    name.clear();
    group.clear();
    nickname.clear();
    groupPassword.clear();
    // Protocol 0 makes a named record without a protocol item fail in set() with -197 instead of
    // inheriting the protocol of the record before.
    numbers[0] = 0;
    numbers[1] = 0;
    numbers[2] = -1;
    numbers[3] = -1;
    begun = false;
  }
};

}  // namespace

// The peer is tested before the alias, so a buddy that repeats both reports -188. Passing -1 as
// except exempts no entry, since only indexes from 0 up are compared with it.
int BuddyList::checkUnique(const Buddy& buddy, int except) const {
  const int same = indexOf(buddy);
  if (same >= 0 && same != except) return QNNbuddyError::kPeerExists;
  const int alias = indexOfAlias(buddy.nickname);
  if (alias >= 0 && alias != except) return QNNbuddyError::kAliasInUse;
  return 0;
}

void BuddyList::append(const Buddy& buddy) {
  entries_.add(buddy);
  // The id goes to the stored copy, here addressed as the last entry by -1; the caller's buddy
  // keeps its own id.
  entries_.at(-1)->id = nextBuddyId++;
}

Buddy* BuddyList::changeAt(int index) {
  // The pointer must be taken after detaching, otherwise a write through it could reach entries
  // shared with another list.
  entries_.detach();
  return entries_.at(index);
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
  // The entry's own index is exempt, so a buddy can be updated while keeping its name and alias.
  const int code = checkUnique(buddy, index);
  if (code != 0) return code;
  *changeAt(index) = buddy;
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

// A failed search gives -1, which the list's own at() turns into null. The container's at() must
// not be used here, because append relies on -1 meaning its last entry.
const Buddy* BuddyList::findById(int32_t id) const { return at(indexOfId(id)); }

const Buddy* BuddyList::findByPanic(int32_t panic) const {
  // Panic value 0 marks buddies without an input, so a search for 0 would return the first of
  // those.
  return panic >= 1 ? at(indexOfPanic(panic)) : nullptr;
}

int32_t BuddyList::statusOf(int32_t id) const {
  const Buddy* buddy = findById(id);
  return buddy == nullptr ? Buddy::kStatusUnknown : buddy->status;
}

void BuddyList::clearStatus() {
  for (int i = 0; i < count(); ++i) changeAt(i)->status = Buddy::kStatusUnknown;
}

void BuddyList::markAllOffline() {
  for (int i = 0; i < count(); ++i) {
    Buddy* buddy = changeAt(i);
    // An entry of unknown status stays unknown; only a peer that was online is known to have gone.
    if (buddy->status == Buddy::kStatusOnline) buddy->status = Buddy::kStatusOffline;
  }
}

int BuddyList::setPeerStatus(const QNTastrc& name, const QNTastrc& group, bool online) {
  Buddy probe;
  // Building the probe with setRvcp applies the same trimming and choice of protocol as for a
  // stored buddy, so samePeer can match the two.
  const int code = probe.setRvcp(name, group);
  if (code != 0) return code;
  const int index = indexOf(probe);
  if (index < 0) return QNNbuddyError::kNameNotFound;
  changeAt(index)->status = online ? Buddy::kStatusOnline : Buddy::kStatusOffline;
  return 0;
}

void BuddyList::applyStatusMessage(QNTudpcommMsg& message, const StatusError& onError) {
  // Peers that the message does not list end up with unknown status instead of keeping an outdated
  // one.
  clearStatus();
  while (message.remaining() > 2) {
    QNTastr name;
    QNTastr group;
    uint8_t status = 0;
    if (!message.getAstr(name) || !message.getAstr(group) || !message.getU8(status)) break;
    const int result = setPeerStatus(name, group, status == 1);
    if (result != 0 && onError) onError(result, name, group, status);
  }
}

void BuddyList::encode(QNTudpcommMsg& message) const {
  for (int i = 0; i < count(); ++i) {
    const Buddy& b = *entries_.at(i);
    // The order is the one readEntry expects, with the password before the alias, unlike the
    // tagged file. Id and status are left out, so the receiver numbers the entries itself and
    // starts with unknown status.
    message.putAstr(b.name).putAstr(b.group).putAstr(b.groupPassword).putAstr(b.nickname);
    message.putU32(b.protocol).putI32(b.panic).putI32(b.redial).putI32(b.codecMode);
    message.putI32(b.minBitrate)
        .putI32(b.maxBitrate)
        .putI32(b.minDecoderBuffer)
        .putI32(b.maxDecoderBuffer);
  }
}

int BuddyList::encodeForTelephony(QNTudpcommMsg& message) const {
  int written = 0;
  for (int i = 0; i < count(); ++i) {
    const Buddy& b = *entries_.at(i);
    if (b.protocol != BuddyProtocol::kRVCP) continue;
    message.putAstr(b.name).putAstr(b.group);
    // For the public group the password comes from publicGroupPassword and not from the entry,
    // whatever the entry holds.
    message.putAstr(b.group == QNTastrc(kPublicGroupName) ? QNTastr(publicGroupPassword())
                                                          : b.groupPassword);
    ++written;
  }
  return written;
}

int BuddyList::readEntry(RecordReader& in, Form form) {
  QNTastr name, group, password, nickname;
  uint32_t protocol = 0;
  int32_t panic = 0;
  if (!in.text(name) || !in.text(group) || !in.text(password) || !in.text(nickname) ||
      !in.u32(protocol) || !in.i32(panic)) {
    return QNNbuddyError::kFormatInvalid;
  }
  Buddy buddy;
  // A version-2 file has no such fields, so its entries keep these defaults: redial and codec mode
  // unset, the four limits 0.
  int32_t coding[6] = {-1, -1, 0, 0, 0, 0};  // redial, codecMode and the four values
  if (form == Form::kMessage) {
    for (int32_t& value : coding) {
      if (!in.i32(value)) return QNNbuddyError::kFormatInvalid;
    }
  }
  if (group == QNTastrc(kPublicGroupName)) password = publicGroupPassword();
  if (protocol >= BuddyProtocol::kCount) protocol = BuddyProtocol::kNone;
  // set() clears the record, so the other fields can only be filled in below it, and
  // setGroupPassword needs the protocol stored here.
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
  // The check waits until the alias is in place, because it compares the alias as well as the
  // peer.
  code = checkUnique(buddy, -1);
  if (code != 0) return code;
  append(buddy);
  return 0;
}

int BuddyList::readEntries(RecordReader& in, Form form, size_t minimumLeft) {
  // The minimum decides what leftover bytes mean. Up to 4 bytes at the end of a message are
  // ignored with result 0, while a single extra byte in a version-2 file starts an entry and gives
  // -190.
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
  // The reader has its own position, so the message cursor is moved along afterwards, also when an
  // entry failed.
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

int BuddyList::writeSerial3(QNTwriteSerial3& out) const {
  for (int i = 0; i < count(); ++i) {
    const Buddy& b = *entries_.at(i);
    const int32_t numbers[] = {static_cast<int32_t>(b.protocol),
                               b.panic,
                               b.redial,
                               b.codecMode,
                               b.minBitrate,
                               b.maxBitrate,
                               b.minDecoderBuffer,
                               b.maxDecoderBuffer};
    // Each step runs only while code is 0, so the first failure skips the rest of the record and
    // is returned; items already written stay in the output.
    int code = out.putMarker(kTagBegin);
    if (code == 0) code = out.putText(kTagName, b.name.text());
    if (code == 0) code = out.putText(kTagGroup, b.group.text());
    if (code == 0) code = out.putText(kTagNickname, b.nickname.text());
    if (code == 0) code = out.putText(kTagGroupPassword, b.groupPassword.text());
    for (uint32_t n = 0; n < 8 && code == 0; ++n)
      code = out.putNumber(kTagProtocol + n, numbers[n]);
    if (code == 0) code = out.putMarker(kTagEnd);
    if (code != 0) return code;
  }
  return 0;
}

int BuddyList::readSerial3(QNTreadSerial3& in) {
  clear();
  WorkingRecord work;
  for (;;) {
    uint32_t tag = 0;
    const int got = in.getItem(tag);
    // Zero is the end of the stream and a negative value its error; both are passed on unchanged.
    if (got <= 0) return got;
    switch (tag) {
      case kTagBegin: work.begun = true; break;
      case kTagName: work.name = in.itemText(); break;
      case kTagGroup: work.group = in.itemText(); break;
      case kTagNickname: work.nickname = in.itemText(); break;
      case kTagGroupPassword: work.groupPassword = in.itemText(); break;
      case kTagEnd: {
        // An end marker without a begin marker adds no entry and reading goes on.
        if (!work.begun) break;
        uint32_t protocol = static_cast<uint32_t>(work.numbers[0]);
        // RVCP without a group would be refused by set() with -196, so such a record is taken as a
        // direct address.
        if (protocol == BuddyProtocol::kRVCP && work.group.empty())
          protocol = BuddyProtocol::kRVCPD;
        // The number was read as signed, so -1 has become 4294967295 here and falls to protocol 0
        // as well, which set() refuses.
        if (protocol > BuddyProtocol::kRVCPD) protocol = BuddyProtocol::kNone;
        Buddy buddy;
        int code = buddy.set(QNTastr(work.name.c_str()), QNTastr(work.group.c_str()), protocol);
        if (code != 0) return code;
        buddy.setGroupPassword(QNTastr(work.groupPassword.c_str()));
        if (!work.nickname.empty()) buddy.nickname = work.nickname.c_str();
        buddy.panic = work.numbers[1];
        buddy.redial = work.numbers[2];
        buddy.codecMode = work.numbers[3];
        buddy.minBitrate = work.numbers[4];
        buddy.maxBitrate = work.numbers[5];
        buddy.minDecoderBuffer = work.numbers[6];
        buddy.maxDecoderBuffer = work.numbers[7];
        code = add(buddy);
        if (code != 0) return code;
        // The coding values survive this reset: after a record with codec mode 5, a record without
        // tag 10 also gets 5.
        work.reset();
        break;
      }
      default:
        if (tag >= kTagProtocol && tag <= kTagMaxDecoderBuffer) {
          // A number item of any other length than 4 would be read beyond its end.
          if (!in.itemNumber(work.numbers[tag - kTagProtocol]))
            return QNNbuddyError::kFormatInvalid;
        }
        break;
    }
  }
}
