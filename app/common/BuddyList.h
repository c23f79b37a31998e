// The phonebook: the list of buddies that every process showing, storing or dialling
// them holds, kept free of repeated peers, repeated aliases and repeated ids, and
// exchanged whole as message 25 (and, RVCP entries only, as message 97 to the call
// engine). Reads the older version-2 phonebook file as well. Not the hub's master copy
// and not the phonebook file of storage: those are built on this list.
//
// Ids come from one process-wide counter and are never reused within a process; they
// are not carried in messages or files. Not thread-safe: the list and the counter
// belong to the thread of the select loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "QNFTlib/containers/QNTvector.h"
#include "app/common/Buddy.h"

class QNTreadSerial3;
class QNTudpcommMsg;
class QNTwriteSerial3;
class RecordReader;

// The next id a list gives to an added, decoded or loaded entry; starts at 0.
extern int32_t nextBuddyId;

class BuddyList {
 public:
  // The version word of the older phonebook file.
  static constexpr uint32_t kFileVersion2 = 2;
  static constexpr int kBadVersion = -1;

  int count() const { return entries_.count(); }
  bool isEmpty() const { return count() == 0; }
  // The entry at index 0..count-1, else null.
  const Buddy* at(int index) const { return index < 0 ? nullptr : entries_.at(index); }
  void clear() { entries_.clear(); }

  // Protocol 0 -189, an entry of the same peer -188, an entry with the same alias
  // (the empty alias counts) -187; else appends a copy with the next id and 0.
  int add(const Buddy& buddy);
  // Protocol 0 -189; no entry with the buddy's id -186; another entry of the same
  // peer -188 or with the same alias -187; else the entry becomes the buddy, id
  // included, and 0.
  int update(const Buddy& buddy);
  // 1 when an entry with that id was removed, else 0.
  int removeById(int32_t id);

  // Indexes, -1 when none: the first entry of the same peer (none for protocol 0),
  // with the alias, with the id, with the panic input.
  int indexOf(const Buddy& buddy) const;
  int indexOfAlias(const QNTastrc& alias) const;
  int indexOfId(int32_t id) const;
  int indexOfPanic(int32_t panic) const;
  const Buddy* findById(int32_t id) const;
  // n >= 1 only; null otherwise.
  const Buddy* findByPanic(int32_t panic) const;
  // 0 when no entry has the id.
  int32_t statusOf(int32_t id) const;

  // Every status 0.
  void clearStatus();
  // Every online entry (2) becomes offline (1).
  void markAllOffline();
  // The entry of the peer (RVCP with a group, RVCPD without) becomes online (2) or
  // offline (1): 0, the error of Buddy::set, or -198 when no entry is that peer.
  int setPeerStatus(const QNTastrc& name, const QNTastrc& group, bool online);
  // A peer whose status could not be set: the code of setPeerStatus and the entry.
  using StatusError =
      std::function<void(int code, const QNTastr& name, const QNTastr& group, uint8_t status)>;
  // The body of the call engine's status list (message 6): every status 0, then each
  // listed peer {name, group, u8 status} online for status 1, else offline. A cut entry
  // ends the list; a failing one goes to onError (may be empty) and the next follows.
  void applyStatusMessage(QNTudpcommMsg& message, const StatusError& onError);

  // Appends the body of message 25 (behind its code).
  void encode(QNTudpcommMsg& message) const;
  // Appends the body of message 97 (behind its code); the number of RVCP entries.
  int encodeForTelephony(QNTudpcommMsg& message) const;
  // Replaces the list by the entries of a message-25 body from the cursor on: 0, or
  // the first error with the entries before it kept. An entry cut short is -190.
  int decode(QNTudpcommMsg& message);
  // Replaces the list by the entries of a version-2 file's bytes: 0, -1 for another
  // version, or the first error with the entries before it kept (-190 for an entry
  // cut short).
  int loadV2(const uint8_t* data, size_t size);
  // The phonebook file's records, 14 items an entry: 0, or the code of the first item
  // that could not be written.
  int writeSerial3(QNTwriteSerial3& out) const;
  // Replaces the list by the records of the stream: 0 at its end, or the first error
  // (the stream's, the entry's, -190 for a number item not 4 bytes long) with the
  // entries before it kept. A last record without its end is dropped.
  int readSerial3(QNTreadSerial3& in);

 private:
  // Which fields an entry of the input carries.
  enum class Form { kMessage, kFileV2 };

  int readEntries(RecordReader& in, Form form, size_t minimumLeft);
  int readEntry(RecordReader& in, Form form);
  // -188 or -187 when buddy would repeat a peer or an alias of an entry other than
  // the one at except.
  int checkUnique(const Buddy& buddy, int except) const;
  void append(const Buddy& buddy);
  // The entry at index for a change, after the list took its own copy of shared
  // entries.
  Buddy* changeAt(int index);

  QNTvector<Buddy> entries_;
};
