// The list of the unit's last 20 calls, newest first, each the called or calling peer
// with the direction of the call, kept in /flash/conf/history.conf and shown with the
// aliases and online states of the phonebook. The front panel records calls in it, the
// web interface reads the file. Not the call log of the log collector.
//
// Not thread-safe: the list belongs to the thread of the select loop.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/containers/QNTvector.h"
#include "app/common/Buddy.h"

class BuddyList;

class CallHistoryBase {
 public:
  // One call: the peer and the direction (0 incoming, else outgoing).
  struct R : Buddy {
    uint8_t direction = 0;
  };

  static constexpr const char* kPath = "/flash/conf/history.conf";
  static constexpr uint32_t kFileVersion = 1;
  static constexpr int kMaxRecords = 20;
  static constexpr int kCannotWrite = -1;

  // An empty list without phonebook, then load.
  CallHistoryBase();

  // Reads the file (a missing file or another version gives an empty list; records
  // that are no valid peer are skipped) and notes the time of the load.
  void load();
  // With a positive age and a load less than that many microseconds ago: 0, list
  // kept; otherwise loads again and 1.
  int reloadIfOlder(int64_t ageUs);
  // Writes the whole list (a temporary file, flushed to disk, renamed over the old
  // one): 0, or -1 when it cannot be written; the list in memory stays.
  [[nodiscard]] int save();
  // Empties the list and saves it: the result of save.
  [[nodiscard]] int clear();
  // Records a call with peer: 0 when the peer with that direction is the newest record
  // already; 1 when it moved to the front (the file is not written then) or was
  // inserted (the oldest beyond 20 dropped, the file written when save is set).
  [[nodiscard]] int add(const Buddy& peer, bool outgoing, bool save);
  // The first record of the buddy's peer takes its status and its alias (when not
  // empty): 1, or 0 when there is none or its alias equals the buddy's already.
  int refreshEntry(const Buddy& buddy);
  // Every record takes alias (when not empty) and status of its peer in the
  // phonebook: 1 when at least one was found, 0 otherwise or without phonebook.
  int refreshAliases();
  // The same for one record: 1 when its peer is in the phonebook.
  int takeAlias(R& record) const;

  void setPhonebook(BuddyList* phonebook) { phonebook_ = phonebook; }
  BuddyList* phonebook() const { return phonebook_; }
  int count() const { return records_.count(); }
  // Newest first; null outside 0..count-1.
  const R* at(int index) const { return index < 0 ? nullptr : records_.at(index); }
  int64_t loadTime() const { return loadTime_; }

 private:
  int indexOf(const Buddy& peer, uint8_t direction) const;
  void insertFront(std::unique_ptr<R> record);

  QNTvector<R> records_;
  BuddyList* phonebook_ = nullptr;
  int64_t loadTime_ = 0;
};
