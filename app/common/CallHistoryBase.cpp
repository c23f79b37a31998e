/*
 * Keeps recent calls in memory and mirrors them to a binary file: a version word, then for each
 * call two texts, a protocol word and a direction byte. load reads the fields in exactly the order
 * save writes them, so the two change together, with a new version number. The file holds no alias
 * or status; after a load, refreshAliases fills them from the phonebook, which must have been set
 * before. add keeps one record per peer and direction by moving a repeated call to the front.
 */
#include "app/common/CallHistoryBase.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "QNFTlib/base/QNFtickUs.h"
#include "app/common/BuddyList.h"
#include "app/common/RecordReader.h"
#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"

namespace {

constexpr uint8_t kIncoming = 0;
constexpr uint8_t kOutgoing = 1;

// Writes the least significant byte first whatever the host's byte order: 1 becomes the bytes 1,
// 0, 0, 0.
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void putText(std::string& out, const QNTastr& text) {
  // The extra byte is the terminator, which shows where the text ends; an empty text thus still
  // takes one byte.
  out.append(text.text(), static_cast<size_t>(text.length()) + 1);
}

// Writes data to a temporary file beside path, flushes it to disk and renames it over
// path, so that a crash during the write leaves the old file whole.
bool replaceFile(const std::string& path, const std::string& data) {
  // The temporary file sits in the same directory because rename replaces a file atomically only
  // within one file system.
  const std::string temporary = path + ".tmp";
  platform::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd) return false;
  // The data must be on disk before the rename, or a power loss could leave the new name on an
  // incomplete file.
  const bool written =
      platform::writeAll(fd.get(), data.data(), data.size()) && ::fsync(fd.get()) == 0;
  // close stands first so that the descriptor is closed after a failed write too; release gives up
  // ownership, so it is not closed a second time.
  if (::close(fd.release()) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

CallHistoryBase::CallHistoryBase() { load(); }

void CallHistoryBase::load() {
  records_.clear();
  // Noted before the file is opened, so a missing file also counts as a load and reloadIfOlder
  // waits out the age before trying again.
  loadTime_ = QNFtickUs();
  std::ifstream file(platform::unitPath(kPath), std::ios::binary);
  if (!file) return;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  RecordReader in(bytes.data(), bytes.size());
  uint32_t version = 0;
  if (!in.u32(version) || version != kFileVersion) return;
  while (!in.atEnd()) {
    QNTastr name, group;
    uint32_t protocol = 0;
    uint8_t direction = 0;
    // A record cut off by the end of the file stops the load; the complete ones before it stay.
    if (!in.text(name) || !in.text(group) || !in.u32(protocol) || !in.u8(direction)) break;
    if (protocol >= BuddyProtocol::kCount) protocol = BuddyProtocol::kNone;
    R record;
    if (record.set(name, group, protocol) != 0) continue;
    record.direction = direction;
    records_.add(record);
  }
}

int CallHistoryBase::reloadIfOlder(int64_t ageUs) {
  // An age of 0 or less forces the load. With 5000000, a load two seconds ago is kept and one six
  // seconds ago is repeated.
  if (ageUs > 0 && QNFtickUs() - loadTime_ < ageUs) return 0;
  load();
  return 1;
}

int CallHistoryBase::save() {
  std::string data;
  putU32(data, kFileVersion);
  for (int i = 0; i < count(); ++i) {
    const R& r = *records_.at(i);
    putText(data, r.name);
    putText(data, r.group);
    putU32(data, r.protocol);
    data.push_back(static_cast<char>(r.direction));
  }
  return replaceFile(platform::unitPath(kPath), data) ? 0 : kCannotWrite;
}

int CallHistoryBase::clear() {
  records_.clear();
  return save();
}

int CallHistoryBase::indexOf(const Buddy& peer, uint8_t direction) const {
  for (int i = 0; i < count(); ++i) {
    const R& r = *records_.at(i);
    // Directions are compared as zero or nonzero, so a byte of 2 read from the file still counts
    // as outgoing.
    if (Buddy::samePeer(r, peer) && (r.direction != 0) == (direction != 0)) return i;
  }
  return -1;
}

void CallHistoryBase::insertFront(std::unique_ptr<R> record) {
  // Ownership passes to the list only once a slot exists; on the throw the unique_ptr still frees
  // the record.
  R** slot = records_.insertSlot(0);
  if (slot == nullptr) throw std::bad_alloc();
  *slot = record.release();
}

int CallHistoryBase::add(const Buddy& peer, bool outgoing, bool saveFile) {
  const uint8_t direction = outgoing ? kOutgoing : kIncoming;
  const int found = indexOf(peer, direction);
  if (found == 0) return 0;
  if (found > 0) {
    insertFront(std::unique_ptr<R>(records_.takeAt(found)));
    return 1;
  }
  auto record = std::make_unique<R>();
  // Copies only the peer part; the direction belongs to the call and is set separately.
  static_cast<Buddy&>(*record) = peer;
  record->direction = direction;
  takeAlias(*record);
  insertFront(std::move(record));
  // New records enter at the front, so the last one is the oldest; the 21st record pushes it out.
  if (count() > kMaxRecords) records_.remove(-1);
  if (saveFile) (void)save();  // a failed save leaves the file as it was, retried on the next
  return 1;
}

int CallHistoryBase::refreshEntry(const Buddy& buddy) {
  records_.detach();
  for (int i = 0; i < count(); ++i) {
    R& r = *records_.at(i);
    if (!Buddy::samePeer(r, buddy)) continue;
    if (r.nickname == buddy.nickname) return 0;
    r.status = buddy.status;
    if (!buddy.nickname.isEmpty()) r.nickname = buddy.nickname;
    return 1;
  }
  return 0;
}

int CallHistoryBase::refreshAliases() {
  if (phonebook_ == nullptr) return 0;
  records_.detach();
  int found = 0;
  // The |= calls takeAlias for each record even after a first hit, where || would stop the refresh
  // there.
  for (int i = 0; i < count(); ++i) found |= takeAlias(*records_.at(i));
  return found;
}

int CallHistoryBase::takeAlias(R& record) const {
  if (phonebook_ == nullptr) return 0;
  const Buddy* entry = phonebook_->at(phonebook_->indexOf(record));
  if (entry == nullptr) return 0;
  if (!entry->nickname.isEmpty()) record.nickname = entry->nickname;
  record.status = entry->status;
  return 1;
}
